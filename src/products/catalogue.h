#pragma once
// The product catalogue: the table `pmgg` of the main database file, one row per product.
//
// Its 20 text columns in their order (new rows are filled by position), the serial number the
// add form proposes, the pinyin initials kept beside each name, the initials search of the
// management form, and the entry date as the forms show it.
#include "shared/catalogue_list.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace db {
class DataSource;
}

namespace products {

// Positions of the columns of pmgg.
enum Column : int {
  kPmggbh = 0,  // serial number
  kHh = 1,      // item number (required)
  kPm = 2,      // product name (required)
  kGg = 3,      // specification (required when adding)
  kDw = 4,      // unit (required)
  kDj = 5,      // unit price, free text; "暂无" when not given
  kBz = 6,      // remark; "暂无" when not given
  kLrr = 7,     // person who entered the product
  kLrsj = 8,    // entry date, yyyy-MM-dd
  kPmzjm = 9,   // pinyin initials of pm, one per character
  kPmbz1 = 10,  // first of the ten spare columns pmbz1 ... pmbz10
};
inline constexpr int kColumnCount = 20;
inline constexpr int kSpareCount = 10;

inline constexpr const char* kTable = "pmgg";
using shared::kAllProducts;

// The column names in their order ("pmggbh" ... "pmbz10").
const QStringList& columnNames();
// What the spare columns of a new row hold: "备注一" ... "备注十".
const QStringList& spareTexts();

// What an optional field holds when it is left empty.
inline const QString kNotGiven = QStringLiteral("暂无");

// The initials kept in pmzjm for a product name: one per character, as pinyin::py gives it.
QString initialsOf(const QString& name);

// The serial number pmggbh of the catalogue's last row in rowid order (empty for an empty
// catalogue). Leaves `catalogue` on its last row. Throws db::DbError.
QString lastSerialNumber(db::DataSource& catalogue);
// The serial number after `serial`: its leading number plus one, as plain decimal text ("12"
// gives "13"; "A7" and an empty text give "1").
QString followingSerial(const QString& serial);


// ---- the initials search -------------------------------------------------------------------

// Re-opens `list` on the whole catalogue.
void listAll(db::DataSource& list);
// Re-opens `list` on the products whose initials contain `text` (already trimmed) anywhere,
// letters in either case; "%" and "_" act as wildcards, a quote is just a character. True when
// any product matches. Throws db::DbError.
bool searchByInitials(db::DataSource& list, const QString& text);

inline const QString& kSearchPrompt = shared::kProductSearchPrompt;

// ---- dates ---------------------------------------------------------------------------------

// The entry date of a row: yyyy-MM-dd, or the forms the system wrote before (yyyy/M/d,
// yyyy-M-d, yyyy.M.d); an invalid QDate when the text is none of these.
QDate parseEntryDate(const QString& text);
// A date as the catalogue stores it (yyyy-MM-dd).
QString entryDateText(const QDate& date);

}  // namespace products
