#pragma once
// Customers from a workbook: the data rows of a sheet (13 columns by position: company name,
// area code, telephone, address, province, city, contact, fax, mobile, postcode, e-mail, remark,
// country) become rows of khb.
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class DataSource;
}

namespace customers {

// Columns a workbook row must have.
inline constexpr int kWorkbookColumns = 13;

// The khb row (19 values in column order) of one workbook row: every cell with the blanks around
// it removed, the postcode split into its first six characters, "无" in every field the row
// leaves empty but the company name, and the initials of the company name.
QStringList rowFromWorkbook(const QStringList& cells);

// Whether the first 13 cells of a workbook row hold nothing but blanks.
bool isBlankRow(const QStringList& cells);

struct ImportCount {
  int imported = 0;
  int skipped = 0;  // blank rows, rows without a company name, names khb holds already
};

// Adds the rows to khb through `target` (data rows only, headings left out) in one transaction,
// skipping blank rows, rows without a company name and rows whose company name khb holds
// already, rows added earlier by this import included (names compared as nameKey does).
// Throws db::DbError after rolling everything back.
ImportCount importRows(db::DataSource& target, const std::vector<QStringList>& rows);

}  // namespace customers
