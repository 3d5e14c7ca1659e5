#pragma once
// The reprint of a looked-up note (重新打印送货单 of 按公司名称查询): one page of 19 rules, the
// own company's heading, the customer block, seven item rows, the totals, three remark lines, the
// signatures and eight margin texts, all moved by the offsets of peruvix.ini.
#include <QString>

#include "notes/page_layout.h"
#include "notes/print_settings.h"

namespace ui {
class Form;
}

namespace lookup {

// Setting keys of the reprint in peruvix.ini (no prefix): the offsets text35 (x) and text39 (y)
// in twips as stored, the company name's size text110 and its address's size text111.
inline const QString kAddressSize = QStringLiteral("text111");

const notes::PageLayout& reprintPage();

// Prints the note the form's view shows, with the settings its hidden boxes hold (Text35,
// Text39, Text110, Text111), as one job of one page. A failed print is told to the user.
bool reprintViewedNote(ui::Form& form);

}  // namespace lookup
