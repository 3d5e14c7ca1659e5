#pragma once
// Reading one sheet of an Excel 97-2003 workbook (.xls) into memory, every cell as text.
//
// A text cell gives its text, a number its plain decimal text (num::str: 7 gives "7", never
// "7.0"), a date, time or date-time cell the text "yyyy-MM-dd", "hh:mm:ss" or both, and a cell
// without a value the empty text. Rows come in sheet order, from the first row of the sheet,
// headings included; each row holds as many cells as the sheet's used range is wide.
#include <QString>
#include <QStringList>
#include <vector>

namespace workbook {

struct XlsSheet {
  enum class Status {
    Ok,
    FileMissing,   // no file at that path
    Unreadable,    // the file is not an .xls workbook this reader can read (or it is encrypted)
    SheetMissing,  // the workbook has no sheet of that name
    LibraryMissing,  // the reading library is not installed (error says which package to install)
  };
  Status status = Status::Ok;
  QString error;           // the reader's own description when status is not Ok
  QStringList sheetNames;  // the workbook's sheets in order (when it could be opened)
  QString name;            // the name of the sheet read, as the workbook spells it
  std::vector<QStringList> rows;

  bool ok() const { return status == Status::Ok; }
};

// Reads the sheet named `sheetName` (compared without regard to case, so "sheet1" finds
// "Sheet1"), or the first sheet when `sheetName` is empty. The file is closed on return.
XlsSheet readXlsSheet(const QString& path, const QString& sheetName = QString());

}  // namespace workbook
