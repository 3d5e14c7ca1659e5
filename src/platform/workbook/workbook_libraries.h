#pragma once
// The two workbook libraries, opened at the first export or import rather than at start-up
// (platform::LazyLibrary): libxlsxwriter writes .xlsx, FreeXL reads .xls. Only their types come
// from their headers; every call goes through these tables. A missing library or function gives
// nullptr and the reason in Chinese (which library, which package to install).
#include <freexl.h>
#include <xlsxwriter.h>

#include <QString>

namespace workbook {

inline constexpr const char* kXlsxWriterLibrary = "libxlsxwriter.so.4";
inline constexpr const char* kFreeXlLibrary = "libfreexl.so.1";

struct XlsxWriterCalls {
  decltype(&::workbook_new_opt) workbookNewOpt;
  decltype(&::workbook_add_worksheet) workbookAddWorksheet;
  decltype(&::workbook_close) workbookClose;
  decltype(&::worksheet_write_number) writeNumber;
  decltype(&::worksheet_write_string) writeString;
};

struct FreeXlCalls {
  decltype(&::freexl_open) open;
  decltype(&::freexl_close) close;
  decltype(&::freexl_get_info) getInfo;
  decltype(&::freexl_get_worksheet_name) worksheetName;
  decltype(&::freexl_select_active_worksheet) selectWorksheet;
  decltype(&::freexl_worksheet_dimensions) worksheetDimensions;
  decltype(&::freexl_get_cell_value) cellValue;
};

const XlsxWriterCalls* xlsxWriter(QString* error);
const FreeXlCalls* freeXl(QString* error);

}  // namespace workbook
