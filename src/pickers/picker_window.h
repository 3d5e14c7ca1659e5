#pragma once
// The parts of a picker window that every picker has, at the same places: the key label
// `Label1` (blue, 12 points; it shows the key the picker was opened with), the search row
// (prompt, search box `Text5`, `Command2` "简码查找(J)", `Command3` "刷新(&R)") and the first row
// of record boxes: `Text1` 货号, `Text2` 品名 and `Text7` 规格 (its 规格 box accepts typing).
// A picker adds its further record boxes, its confirm button `Command1` and its grid.
#include <QString>
#include <vector>

#include "pickers/picker.h"
#include "pickers/picker_keys.h"
#include "platform/ui/controls.h"

namespace pickers {

std::vector<ui::Control> windowTop();

// Adds a record box with its label at its left (label `labelWidth` twips wide, the box after it).
void addRecordBox(std::vector<ui::Control>& controls, const QString& labelName,
                  const QString& caption, const QString& box, int left, int top, int labelWidth,
                  int width, bool typing);

// What both pickers hand over from the boxes of the same names: item number `Text1`, name and
// specification `Text2` + `Text7`, unit `Text3`, unit price `Text4`, name `Text2`, specification
// `Text7`, remark `Text6`. Each picker adds what only it offers (stock, initials).
Sources commonSources();

// The handles of both list pickers: the key label `Label1`, the confirm button `Command1` and the
// grid `DataGrid1`.
PickerHandles listPickerHandles();
// The search of both list pickers over `column`: the search box `Text5`, `Command2` to search,
// `Command3` to list all again.
PickerSearch listPickerSearch(const QString& column, const QString& emptyMessage);

// Adds a button of the picker's height.
void addButton(std::vector<ui::Control>& controls, const QString& name, const QString& caption,
               int left, int top, int width);

}  // namespace pickers
