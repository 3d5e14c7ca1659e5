#pragma once
// The workbook export of a query form: 选择保存位置 fills the form's path box through the save
// dialog, 确认导出 writes the result grid to the workbook the path box names: the grid's captions
// in row 1, one record per row below, in the order of the result, every cell the text the grid
// shows; the quantity, price, amount and stock columns as numbers where their text reads wholly
// as one. A path typed without a suffix, or with the old format's ".xls", gets ".xlsx", as
// through the dialog.
//
// An empty path box (as typed), or one whose file name is only blanks before its suffix (as a
// save dialog may return it), asks for a location (so does a folder, where the form says so);
// an empty result writes nothing and says nothing. "数据成功导出" is shown only when the workbook
// was saved, followed by the full path of the file written; a failed save says why and leaves no
// partial file; a result larger than a workbook holds is refused before anything is
// written. A path typed without a folder is taken in the folder the save dialog shows
// (ui::typedPath). None of the program's own files (data/own_files.h: its databases, settings
// files, the program) is ever written: the export says which file it is and writes nothing.
#include <QString>

#include "platform/workbook/xlsxwriter.h"
#include "queries/query_result.h"

namespace db {
class DataSource;
}
namespace ui {
class Form;
}

namespace queries {

// The save dialog offering ".xlsx": the chosen path (".xlsx" added when it has no suffix) into
// `pathBox`; Cancel changes nothing.
void chooseSaveLocation(ui::Form& form, const QString& pathBox);

// Whether the path box names where to save; otherwise asks for a location ("请选择保存位置") and
// puts the focus into the box. With `folderAsNoPath` a folder counts as no path.
bool hasSaveLocation(ui::Form& form, const QString& pathBox, bool folderAsNoPath = false);

// Exports the rows `sheet` hands over (captions in row 1) to the workbook named by `pathBox`;
// true when it was saved. With `folderAsNoPath` a path box naming a folder asks for a location
// as an empty one does (otherwise the save fails and says why).
bool ExportToExcel(ui::Form& form, const QString& pathBox, const workbook::Sheet& sheet,
                   bool folderAsNoPath = false);
// Exports `columns` of `result` the same way. Afterwards the first record of the result is
// current.
bool ExportToExcel(ui::Form& form, const QString& pathBox, db::DataSource& result,
                   const GridColumns& columns);

}  // namespace queries
