#pragma once
// A customer: one row of `khb` in the main database file. Its 19 text columns and their order
// (new rows are filled by position), the field checks of the customer forms, the pinyin
// initials column, and the test for a company name that the table holds already.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

namespace customers {

// Positions of the columns of khb.
enum Column : int {
  kGsmc = 0,       // company name (required, at most 50 characters)
  kDhqh = 1,       // telephone area code
  kDh = 2,         // telephone
  kDzh = 3,        // address
  kSheng = 4,      // province or municipality
  kShi = 5,        // city or county
  kLxr = 6,        // contact person
  kChzh = 7,       // fax
  kSj = 8,         // mobile telephone
  kYb1 = 9,        // postcode, first character (kYb1 + n for the (n+1)-th, up to kYb6)
  kYb6 = 14,       // postcode, sixth character
  kDzyj = 15,      // e-mail address
  kBzh = 16,       // remark (no limit)
  kDhhqh = 17,     // country
  kGsmczmjc = 18,  // pinyin initials of the company name, rebuilt on every save
};
inline constexpr int kColumnCount = 19;

// The column names in their order ("gsmc" ... "gsmczmjc").
const QStringList& columnNames();

// What an optional field holds when the user agrees to leave it out.
inline const QString kNotGiven = QStringLiteral("暂无");

// The number of characters of a text as the user sees them (a Chinese character counts one).
int characterCount(const QString& text);

// ---- field checks --------------------------------------------------------------------------

// The two customer editors check the same fields in the same order with nearly the same texts.
enum class Editor { Add, Manage };

struct FieldRule {
  int column;         // position in khb
  int limit;          // most characters allowed; 0 for no limit
  bool optional;      // an empty optional field asks whether to leave it out
  QString whenEmpty;  // message (required) or question (optional)
  QString whenTooLong;
};

// The fields in their check order: the postcode characters, address, company name, contact,
// area code, telephone, province, city, then the optional fax, mobile, e-mail, remark, country.
const std::vector<FieldRule>& fieldRules(Editor editor);

struct FieldVerdict {
  enum Kind { Pass, Missing, TooLong, AskToLeaveOut } kind = Pass;
  const FieldRule* rule = nullptr;  // the failing field (nullptr on Pass)
};

// The first field that fails, given each column's text as typed. A field is empty only when its
// text is the empty text (a box of blanks is filled); its length counts the text as typed,
// blanks included.
FieldVerdict checkFields(Editor editor, const std::function<QString(int column)>& valueOf);

// ---- names ---------------------------------------------------------------------------------

// Company names are compared with the blanks around them ignored and Latin letters in either
// case: "青禾软件 " and "青禾软件" are one customer, and so are "ABC" and "abc".
QString nameKey(const QString& name);

// Whether khb holds a customer named `name` (compared as nameKey does) other than the row
// `exceptRowid`. Throws db::DbError.
bool nameTaken(db::Database& database, const QString& name, qint64 exceptRowid = 0);

// ---- rows ----------------------------------------------------------------------------------


}  // namespace customers
