/*
 * Turns one worksheet of an .xls file into rows of text through the FreeXL call table. The steps
 * depend on each other: the library is loaded, the file opened, encryption ruled out, a sheet
 * chosen by name, and only then are its size and cells read. Every early return carries a status
 * and a reason, and the handle's destructor closes the workbook on each of them.
 */
#include "platform/workbook/xlsreader.h"

#include <QFile>
#include <QFileInfo>

#include "platform/numtext.h"
#include "platform/workbook/workbook_libraries.h"

namespace workbook {

namespace {

// Closes a FreeXL handle on every path (FreeXL asks for a close even after a failed open).
class Handle {
 public:
  explicit Handle(const FreeXlCalls& xl) : xl_(xl) {}
  ~Handle() {
    if (h_) xl_.close(h_);
  }
  const void** out() { return &h_; }
  const void* get() const { return h_; }

 private:
  const FreeXlCalls& xl_;
  const void* h_ = nullptr;
};

// The text is copied into a QString, so the rows stay valid after the workbook is closed. Types
// not listed, empty cells among them, give the empty text.
QString cellText(const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT:
      return num::str(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return num::str(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
      return QString();
  }
}

XlsSheet failure(XlsSheet::Status status, QString error) {
  XlsSheet sheet;
  sheet.status = status;
  sheet.error = std::move(error);
  return sheet;
}

}  // namespace

XlsSheet readXlsSheet(const QString& path, const QString& sheetName) {
  if (!QFileInfo(path).isFile())
    return failure(XlsSheet::Status::FileMissing, QStringLiteral("no such file: %1").arg(path));

  QString missing;
  const FreeXlCalls* xl = freeXl(&missing);
  if (!xl) return failure(XlsSheet::Status::LibraryMissing, missing);

  Handle handle(*xl);
  int rc = xl->open(QFile::encodeName(path).constData(), handle.out());
  if (rc != FREEXL_OK)
    return failure(XlsSheet::Status::Unreadable,
                   QStringLiteral("not a readable .xls workbook (FreeXL error %1)").arg(rc));

  unsigned int password = 0;
  if (xl->getInfo(handle.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
      password == FREEXL_BIFF_OBFUSCATED)
    return failure(XlsSheet::Status::Unreadable, QStringLiteral("the workbook is encrypted"));

  XlsSheet sheet;
  unsigned int count = 0;
  // A failed count becomes 0, so the loop is skipped and the result is SheetMissing.
  if (xl->getInfo(handle.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
  int chosen = -1;
  for (unsigned int i = 0; i < count; ++i) {
    const char* name = nullptr;
    // A sheet whose name cannot be read is left out of sheetNames, so a position in that list can
    // differ from the workbook's index i, which is what chosen keeps.
    if (xl->worksheetName(handle.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK)
      continue;
    QString text = name ? QString::fromUtf8(name) : QString();
    sheet.sheetNames << text;
    // The first match wins. With no name asked for, that is the first sheet whose name could be
    // read: if sheet 0 fails above, sheet 1 is chosen.
    bool match =
        sheetName.isEmpty() ? chosen < 0 : text.compare(sheetName, Qt::CaseInsensitive) == 0;
    if (match && chosen < 0) {
      chosen = int(i);
      sheet.name = text;
    }
  }
  // Returns the sheet itself rather than failure(), so that the caller still gets the names found.
  if (chosen < 0) {
    sheet.status = XlsSheet::Status::SheetMissing;
    sheet.error = sheetName.isEmpty() ? QStringLiteral("the workbook has no sheet")
                                      : QStringLiteral("no sheet named %1").arg(sheetName);
    return sheet;
  }

  unsigned int rows = 0;
  unsigned short columns = 0;
  // Dimensions and cells are those of the active sheet, so the selection has to come first.
  if (xl->selectWorksheet(handle.get(), static_cast<unsigned short>(chosen)) !=
          FREEXL_OK ||
      xl->worksheetDimensions(handle.get(), &rows, &columns) != FREEXL_OK) {
    return failure(XlsSheet::Status::Unreadable,
                   QStringLiteral("cannot read sheet %1").arg(sheet.name));
  }
  sheet.rows.reserve(rows);
  for (unsigned int r = 0; r < rows; ++r) {
    QStringList row;
    row.reserve(columns);
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue cell;
      // A cell that cannot be read becomes empty text, which keeps later cells in their columns.
      row << (xl->cellValue(handle.get(), r, c, &cell) == FREEXL_OK ? cellText(cell)
                                                                            : QString());
    }
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

}  // namespace workbook
