/*
 * Fills one table of C function pointers for each workbook library and hands out a pointer to it.
 * Each table sits in a function-local static, constructed at the first call even when threads
 * arrive together, and shared by later callers.
 */
#include "platform/workbook/workbook_libraries.h"

#include "platform/runtime_library.h"

namespace workbook {

const XlsxWriterCalls* xlsxWriter(QString* error) {
  static platform::LazyLibrary<XlsxWriterCalls> library(
      kXlsxWriterLibrary, "libxlsxwriter4", [](platform::RuntimeLibrary& lib, XlsxWriterCalls& c) {
        // The compiler cannot check a name against its field: a string paired with another
        // function's field would be called through the wrong signature.
        lib.resolve("workbook_new_opt", c.workbookNewOpt);
        lib.resolve("workbook_add_worksheet", c.workbookAddWorksheet);
        lib.resolve("workbook_close", c.workbookClose);
        lib.resolve("worksheet_write_number", c.writeNumber);
        lib.resolve("worksheet_write_string", c.writeString);
      });
  return library.calls(error);
}

const FreeXlCalls* freeXl(QString* error) {
  static platform::LazyLibrary<FreeXlCalls> library(
      kFreeXlLibrary, "libfreexl1", [](platform::RuntimeLibrary& lib, FreeXlCalls& c) {
        lib.resolve("freexl_open", c.open);
        lib.resolve("freexl_close", c.close);
        lib.resolve("freexl_get_info", c.getInfo);
        lib.resolve("freexl_get_worksheet_name", c.worksheetName);
        lib.resolve("freexl_select_active_worksheet", c.selectWorksheet);
        lib.resolve("freexl_worksheet_dimensions", c.worksheetDimensions);
        lib.resolve("freexl_get_cell_value", c.cellValue);
      });
  return library.calls(error);
}

}  // namespace workbook
