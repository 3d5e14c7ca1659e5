#pragma once
// What the customer forms share beyond the record: the field checks asked through the prompts,
// the boxes and grid that show a customer, and how a database failure is told.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "customers/customer.h"
#include "platform/ui/controls.h"

namespace db {
class DataSource;
}
namespace ui {
class Form;
}

namespace customers {

// Runs the field checks of `editor` on the form's boxes (boxOf names the box of a column) with
// their messages and questions. The first failing field ends the check: a missing or too long
// field is told and gets the focus (when its box is enabled); an empty optional field asks
// whether to leave it out: Yes writes "暂无" into it, No puts the focus into it. True when
// every field passes.
bool confirmFields(ui::Form& form, Editor editor, const std::function<QString(int column)>& boxOf);

// ---- the customer view of the management and query forms ----------------------------------

// The boxes that show a customer, each with the column it shows: Text1 gsmc, Text2 dh, Text3 dzh,
// Text4 sheng, Text5 shi, Text6 lxr, Text7 chzh, Text8 to Text13 yb1 to yb6, Text14 bzh,
// Text15 sj, Text16 dhqh, Text17 dzyj, Text18 dhhqh (Text19, the hidden initials box, is not
// in the list).
const std::vector<std::pair<QString, int>>& detailBoxes();

// The labels and boxes of the view, rows from `top` down, `pitch` twips apart. `labels`
// replaces the caption of a label by its box's name (the forms space their captions apart
// differently).
std::vector<ui::Control> detailControls(int top, int pitch,
                                        const std::vector<std::pair<QString, QString>>& labels);

// The customer grid: the columns it shows, their headings and widths in twips.
const QStringList& gridColumns();
const QStringList& gridCaptions();
const std::vector<int>& gridWidths();

// Copies the current customer of `source` into the detail boxes (empty texts at the end).
void showRecord(ui::Form& form, const db::DataSource& source);

}  // namespace customers
