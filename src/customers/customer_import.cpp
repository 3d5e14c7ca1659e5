/*
 * Turns workbook rows into khb rows and adds them in a single transaction. importRows collects the
 * names already held, skips rows without a name or with a known one, and passes the others through
 * rowFromWorkbook. An exception on the way leaves before the commit.
 */
#include "customers/customer_import.h"

#include <QSet>

#include "customers/customer.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "shared/pinyin.h"

namespace customers {

namespace {

const QString kNone = QStringLiteral("无");

// A row with fewer cells than asked for reads as empty at its end.
QString cell(const QStringList& cells, int index) {
  return index < cells.size() ? cells[index].trimmed() : QString();
}

// The first `count` characters of a text, one text per character (surrogate pairs kept whole).
QStringList firstCharacters(const QString& text, int count) {
  QStringList characters;
  for (qsizetype i = 0; i < text.size() && characters.size() < count;) {
    qsizetype length =
        (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ? 2
            : 1;
    characters << text.mid(i, length);
    i += length;
  }
  return characters;
}

}  // namespace

QStringList rowFromWorkbook(const QStringList& cells) {
  QStringList row;
  for (int i = 0; i < kColumnCount; ++i) row << QString();
  // Workbook columns 1 to 9 are khb's first nine columns; 11 to 13 are e-mail, remark, country.
  for (int i = 0; i <= kSj; ++i) row[i] = cell(cells, i);
  row[kDzyj] = cell(cells, 10);
  row[kBzh] = cell(cells, 11);
  row[kDhhqh] = cell(cells, 12);
  // Workbook column 10 holds the whole postcode: "1000" fills yb1 to yb4, and the loop below puts
  // "无" into yb5 and yb6.
  const QStringList postcode = firstCharacters(cell(cells, 9), 6);
  for (int n = 0; n < postcode.size(); ++n) row[kYb1 + n] = postcode[n];
  // Leaves out the name, which importRows requires, and the initials, set afterwards.
  for (int i = kDhqh; i <= kDhhqh; ++i) {
    if (row[i].isEmpty()) row[i] = kNone;
  }
  row[kGsmczmjc] = pinyin::initials(row[kGsmc]);
  return row;
}

bool isBlankRow(const QStringList& cells) {
  for (int i = 0; i < kWorkbookColumns; ++i) {
    if (!cell(cells, i).isEmpty()) return false;
  }
  return true;
}

ImportCount importRows(db::DataSource& target, const std::vector<QStringList>& rows) {
  db::Database& database = target.database();
  db::Transaction transaction(database);

  // Every name khb holds, compared as the customer forms compare names.
  QSet<QString> names;
  {
    // The enclosing block ends this read before the first insert.
    db::Statement existing(database, QStringLiteral("select gsmc from khb"));
    while (existing.step()) names.insert(nameKey(existing.text(0)));
  }

  ImportCount count;
  for (const QStringList& cells : rows) {
    const QString name = cell(cells, 0);
    if (isBlankRow(cells) || name.isEmpty() || names.contains(nameKey(name))) {
      ++count.skipped;
      continue;
    }
    // Remembered at once, so a repeat within the workbook is skipped too: "ABC" then "abc", both
    // new to khb, count one imported and one skipped.
    names.insert(nameKey(name));
    target.addNewFromBoxes(rowFromWorkbook(cells));
    ++count.imported;
  }
  transaction.commit();
  return count;
}

}  // namespace customers
