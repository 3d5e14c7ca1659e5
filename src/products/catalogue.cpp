#include "products/catalogue.h"

#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/numtext.h"
#include "platform/ui/prompts.h"
#include "shared/pinyin.h"

namespace products {

const QStringList& columnNames() {
  static const QStringList names = [] {
    QStringList n{"pmggbh", "hh", "pm", "gg", "dw", "dj", "bz", "lrr", "lrsj", "pmzjm"};
    for (int i = 1; i <= kSpareCount; ++i) n << QStringLiteral("pmbz%1").arg(i);
    return n;
  }();
  return names;
}

const QStringList& spareTexts() {
  static const QStringList texts{"备注一", "备注二", "备注三", "备注四", "备注五",
                                 "备注六", "备注七", "备注八", "备注九", "备注十"};
  return texts;
}

QString initialsOf(const QString& name) { return pinyin::initials(name); }

QString lastSerialNumber(db::DataSource& catalogue) {
  catalogue.moveLast();
  return catalogue.eof() ? QString() : catalogue.field(QStringLiteral("pmggbh"));
}

QString followingSerial(const QString& serial) { return num::str(num::val(serial) + 1); }

void listAll(db::DataSource& list) { list.open(kAllProducts); }

bool searchByInitials(db::DataSource& list, const QString& text) {
  list.open(db::RecordSource(kAllProducts).where(db::contains(QStringLiteral("pmzjm"), text)));
  return !list.isEmpty();
}

QDate parseEntryDate(const QString& text) {
  const QString t = text.trimmed();
  for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
    QDate d = QDate::fromString(t, QString::fromLatin1(format));
    if (d.isValid()) return d;
  }
  return QDate();
}

QString entryDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace products
