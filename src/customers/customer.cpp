/*
 * Holds the rules of a customer record apart from the forms: column order, field checks and name
 * comparison. checkFields walks the rule list of one editor and hands back the first failure,
 * leaving messages and focus to its caller. nameKey serves comparisons in memory and nameTaken
 * those in SQL, and the two must agree on what counts as the same name.
 */
#include "customers/customer.h"

#include "platform/db/database.h"

namespace customers {

// The order must match the Column values, because callers index this list with them: names[kDhhqh]
// is entry 17, "dhhqh".
const QStringList& columnNames() {
  static const QStringList names = {"gsmc", "dhqh", "dh",  "dzh",   "sheng",   "shi", "lxr",
                                    "chzh", "sj",   "yb1", "yb2",   "yb3",     "yb4", "yb5",
                                    "yb6",  "dzyj", "bzh", "dhhqh", "gsmczmjc"};
  return names;
}

int characterCount(const QString& text) {
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is two UTF-16 units but one character, so its second unit is stepped over;
    // a lone half counts as one.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    ++count;
  }
  return count;
}

namespace {

std::vector<FieldRule> buildRules(Editor editor) {
  const bool add = editor == Editor::Add;
  std::vector<FieldRule> rules;
  // n = 1 gives column 9 and n = 6 gives column 14, the last postcode box.
  for (int n = 1; n <= 6; ++n) {
    // The management form's message of the sixth box has no digit.
    QString tooLong = (!add && n == 6) ? QStringLiteral("邮编不能大于1个字")
                                       : QStringLiteral("邮编%1不能大于1个字").arg(n);
    rules.push_back({kYb1 + n - 1, 1, false, QStringLiteral("请输入邮编"), tooLong});
  }
  rules.push_back(
      {kDzh, 50, false, QStringLiteral("请输入地址"),
       add ? QStringLiteral("地址不能大于50个字") : QStringLiteral("公司地址不能大于50个字")});
  rules.push_back({kGsmc, 50, false, QStringLiteral("请输入公司名称"),
                   QStringLiteral("公司名称不能大于50个字")});
  rules.push_back(
      {kLxr, 50, false, QStringLiteral("请输入联系人"), QStringLiteral("联系人不能大于50个字")});
  rules.push_back({kDhqh, 10, false, QStringLiteral("请输入电话区号"),
                   QStringLiteral("电话区号不能大于10个字")});
  rules.push_back(
      {kDh, 20, false, QStringLiteral("请输入电话"), QStringLiteral("电话不能大于20个字")});
  rules.push_back(
      {kSheng, 25, false, QStringLiteral("请输入省/市"), QStringLiteral("省/市不能大于25个字")});
  rules.push_back(
      {kShi, 25, false, QStringLiteral("请输入市/县"), QStringLiteral("市/县不能大于25个字")});
  rules.push_back(
      {kChzh, 20, true, QStringLiteral("传真暂不输入？"), QStringLiteral("传真不能大于20个字")});
  rules.push_back(
      {kSj, 15, true, QStringLiteral("手机暂不输入？"), QStringLiteral("手机不能大于15个字")});
  rules.push_back({kDzyj, 50, true, QStringLiteral("电子邮件暂不输入？"),
                   QStringLiteral("电子邮件不能大于50个字")});
  // Limit 0 switches off the length test, so the empty too-long text is never needed.
  rules.push_back({kBzh, 0, true, QStringLiteral("备注暂不输入？"), QString()});
  rules.push_back(
      {kDhhqh, 30, true, QStringLiteral("国家暂不输入？"), QStringLiteral("国家不能大于30个字")});
  return rules;
}

}  // namespace

const std::vector<FieldRule>& fieldRules(Editor editor) {
  // Static, because a FieldVerdict points into these lists and must stay valid after checkFields
  // returns.
  static const std::vector<FieldRule> add = buildRules(Editor::Add);
  static const std::vector<FieldRule> manage = buildRules(Editor::Manage);
  return editor == Editor::Add ? add : manage;
}

FieldVerdict checkFields(Editor editor, const std::function<QString(int column)>& valueOf) {
  for (const FieldRule& rule : fieldRules(editor)) {
    QString value = valueOf(rule.column);
    if (value.isEmpty())
      return {rule.optional ? FieldVerdict::AskToLeaveOut : FieldVerdict::Missing, &rule};
    // The limit itself still passes: a company name of 50 characters is accepted, one of 51 is
    // not.
    if (rule.limit > 0 && characterCount(value) > rule.limit) return {FieldVerdict::TooLong, &rule};
  }
  return {};
}

QString nameKey(const QString& name) {
  // The same comparison as trim(gsmc) = trim(?) collate nocase in SQL: blanks (U+0020) around
  // the name are dropped and A-Z fold to a-z; every other character compares as it is.
  qsizetype from = 0, to = name.size();
  while (from < to && name.at(from) == u' ') ++from;
  while (to > from && name.at(to - 1) == u' ') --to;
  // A name of blanks only gives an empty key, as from has then reached to.
  QString key = name.mid(from, to - from);
  for (QChar& c : key) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  }
  return key;
}

bool nameTaken(db::Database& database, const QString& name, qint64 exceptRowid) {
  QVariant hit = database.scalar(
      QStringLiteral("select rowid from khb where trim(gsmc) = trim(?) collate nocase "
                     "and rowid <> ? limit 1"),
      {name, exceptRowid});
  // No matching row leaves the variant invalid, so its validity alone is the answer.
  return hit.isValid();
}

}  // namespace customers
