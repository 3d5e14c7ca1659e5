#pragma once
// The note view of the lookup forms over shb (按公司名称查询 and 按编号查询): the boxes of one
// printed note laid out like the paper, `ShowNote` that fills them from the current note and the
// own company's first row, and the eight margin texts of peruvix.ini beside it. The note as the
// boxes hold it now (hand edits included), for the reprint, is notes::readView(form, noteView()).
#include <QString>
#include <QStringList>
#include <vector>

#include "notes/note.h"
#include "notes/note_view.h"
#include "notes/print_settings.h"
#include "platform/ui/controls.h"

namespace db {
class DataSource;
}
namespace ui {
class Form;
}

namespace lookup {

// The margin-text boxes in the order the texts are printed down the margin; each box reads the
// key of its own name in lower case.
const QStringList& marginBoxes();
// The extras of a note read from the view: the own company's address, telephone and fax, and
// margin text k (from 1) under marginExtra(k).
inline constexpr char kCompanyAddress[] = "Text2";
inline constexpr char kCompanyPhone[] = "Text4";
inline constexpr char kCompanyFax[] = "Text5";
QString marginExtra(int k);

// The view's boxes: the whole header shown from the note (the company from the own company's
// row), the state in Label4, seven rows, the note's address and further remark lines and the own
// company's details as extras, the margin texts beside the note.
const notes::NoteView& noteView();

// The controls of the view, placed as on 按公司名称查询 and moved by (dx, dy) twips: the title,
// customer block, column heads, the seven item rows, totals, remark lines, maker, customer's
// signature, the margin-text boxes and the frame. The own company's boxes and the state label
// differ between the forms and are theirs to place.
std::vector<ui::Control> noteViewControls(int dx, int dy);

// Fills the view from the current note of `notes` (a data source on shb) and the current row of
// `company` (bssz): every box gets its column's text as stored, the state label `Label4` the
// state. Without a current note the view keeps what it shows. Throws db::DbError.
void ShowNote(ui::Form& form, const db::DataSource& notes, const db::DataSource& company);

// The settings of the lookup forms in peruvix.ini (no prefix), declared once: the eight margin
// texts (a key not set shows empty), then the four keys nothing uses, the offsets text35 (x) and
// text39 (y) in twips, and the sizes text110 (company name) and text111 (its address), whose
// hidden boxes hold them as stored (a key not set holds its own name). Each key's box is its name
// with a capital T.
const notes::SettingsSet& lookupSettings();
// Reads the settings of `suffixes` (all of them when empty) into their boxes.
void loadSettings(ui::Form& form, const QStringList& suffixes = {});

}  // namespace lookup
