/*
 * Connects the customer rules to the screen. confirmFields reads the boxes through a naming
 * function from its caller, runs checkFields and turns the verdict into a message, a question or a
 * focus change. The other public functions describe the view of an existing customer: detailBoxes
 * ties box names to columns, detailControls lays those boxes out, and showRecord fills them by the
 * same table. The three grid lists belong together by position.
 */
#include "customers/customer_editor.h"

#include "platform/db/datasource.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"

namespace customers {

namespace {

struct Titles {
  QString missing, tooLong, question;
};

Titles titlesOf(Editor editor) {
  if (editor == Editor::Add)
    return {QStringLiteral("客户添加"), QStringLiteral("客户添加,信息提示"),
            QStringLiteral("警告")};
  const QString title = QStringLiteral("客户管理,信息提示");
  return {title, title, title};
}

}  // namespace

// One call deals with one failing field at most and returns false even after a Yes, so the
// caller's action must be started again to check the rest. The text filled in is two characters
// long, within the smallest optional limit of 15, and passes next time.
bool confirmFields(ui::Form& form, Editor editor, const std::function<QString(int)>& boxOf) {
  FieldVerdict verdict = checkFields(editor, [&](int column) { return form.text(boxOf(column)); });
  if (verdict.kind == FieldVerdict::Pass) return true;
  const Titles titles = titlesOf(editor);
  // Only a Pass has no rule, and that has returned above.
  const QString box = boxOf(verdict.rule->column);
  switch (verdict.kind) {
    case FieldVerdict::Missing:
      ui::inform(verdict.rule->whenEmpty, titles.missing);
      form.focus(box);  // focus() leaves a disabled box alone
      break;
    case FieldVerdict::TooLong:
      ui::inform(verdict.rule->whenTooLong, titles.tooLong);
      form.focus(box);
      break;
    case FieldVerdict::AskToLeaveOut:
      if (ui::askYesNo(verdict.rule->whenEmpty, titles.question, ui::Answer::Yes))
        form.setText(box, kNotGiven);
      else
        form.focus(box);
      break;
    case FieldVerdict::Pass:
      break;
  }
  return false;
}

// Box numbers do not follow column numbers: Text2 shows column 2, but Text16 shows column 1. Go
// through this table instead of computing one from the other.
const std::vector<std::pair<QString, int>>& detailBoxes() {
  static const std::vector<std::pair<QString, int>> boxes = {
      {"Text1", kGsmc},    {"Text2", kDh},       {"Text3", kDzh},      {"Text4", kSheng},
      {"Text5", kShi},     {"Text6", kLxr},      {"Text7", kChzh},     {"Text8", kYb1},
      {"Text9", kYb1 + 1}, {"Text10", kYb1 + 2}, {"Text11", kYb1 + 3}, {"Text12", kYb1 + 4},
      {"Text13", kYb6},    {"Text14", kBzh},     {"Text15", kSj},      {"Text16", kDhqh},
      {"Text17", kDzyj},   {"Text18", kDhhqh}};
  return boxes;
}

// A box stands at top + row * pitch and its label 60 twips lower: with top 600 and pitch 500, row
// 3 puts them at 2100 and 2160.
std::vector<ui::Control> detailControls(int top, int pitch,
                                        const std::vector<std::pair<QString, QString>>& labels) {
  const ui::Font font{.family = ui::kSong, .size = 10.5};
  const int h = 375;
  std::vector<ui::Control> controls;
  auto label = [&](const QString& box, const QString& caption, int left, int row) {
    QString text = caption;
    // With two entries for one box the last wins; with none the caption stays.
    for (const auto& [name, replacement] : labels) {
      if (name == box) text = replacement;
    }
    controls.push_back({.name = QStringLiteral("Label_") + box,
                        .kind = ui::Kind::Label,
                        .caption = text,
                        .left = left,
                        .top = top + row * pitch + 60,
                        .width = 900,
                        .height = 255,
                        .font = font});
  };
  auto box = [&](const QString& name, int left, int row, int width, int height = 375) {
    controls.push_back({.name = name,
                        .kind = ui::Kind::TextBox,
                        .left = left,
                        .top = top + row * pitch,
                        .width = width,
                        .height = height,
                        .font = font});
  };
  // Row 0: the six postcode characters.
  label("Text8", QStringLiteral("邮   编"), 240, 0);
  // Steps of 480 put Text13 at 3600 and leave 105 twips between neighbours.
  for (int i = 0; i < 6; ++i) box(QStringLiteral("Text%1").arg(8 + i), 1200 + i * 480, 0, 375);
  // Row 1: address and province; row 2: company name and city.
  label("Text3", QStringLiteral("公司地址"), 240, 1);
  box("Text3", 1200, 1, 4200);
  label("Text4", QStringLiteral("省/市"), 5640, 1);
  box("Text4", 6480, 1, 2160);
  label("Text1", QStringLiteral("客户名称"), 240, 2);
  box("Text1", 1200, 2, 4200);
  label("Text5", QStringLiteral("市/县"), 5640, 2);
  box("Text5", 6480, 2, 2160);
  // Rows 3 to 5: contact, area code and telephone, fax and mobile; the remark beside them.
  label("Text6", QStringLiteral("联系  人"), 240, 3);
  box("Text6", 1200, 3, 3240);
  label("Text14", QStringLiteral("备  注"), 4680, 3);
  // Spans rows 3 to 5: two pitches plus one box height bring its lower edge level with Text7 and
  // Text15.
  box("Text14", 5400, 3, 3240, 2 * pitch + h);
  label("Text16", QStringLiteral("区    号"), 240, 4);
  box("Text16", 1200, 4, 1080);
  label("Text2", QStringLiteral("电 话"), 2400, 4);
  box("Text2", 3000, 4, 1440);
  label("Text7", QStringLiteral("传    真"), 240, 5);
  box("Text7", 1200, 5, 1080);
  label("Text15", QStringLiteral("手 机"), 2400, 5);
  box("Text15", 3000, 5, 1440);
  // Row 6: e-mail and country.
  label("Text17", QStringLiteral("电子邮件"), 240, 6);
  box("Text17", 1200, 6, 3240);
  label("Text18", QStringLiteral("国 家"), 4680, 6);
  box("Text18", 5400, 6, 3240);
  return controls;
}

// Entry i here, in gridCaptions and in gridWidths describes one grid column, so a column is added
// or removed in all three.
const QStringList& gridColumns() {
  static const QStringList columns = {"gsmc", "dzh", "lxr", "dhqh", "dh", "chzh", "sj"};
  return columns;
}

const QStringList& gridCaptions() {
  static const QStringList captions = {"客户名称", "公司地址", "联系人", "区号",
                                       "电话",     "传真",     "手机"};
  return captions;
}

const std::vector<int>& gridWidths() {
  static const std::vector<int> widths = {1995, 1515, 1005, 1005, 1005, 1005, 1515};
  return widths;
}

void showRecord(ui::Form& form, const db::DataSource& source) {
  const QStringList& names = columnNames();
  // Fields are fetched by name, through the column number of the box.
  for (const auto& [box, column] : detailBoxes()) form.setText(box, source.field(names[column]));
}

}  // namespace customers
