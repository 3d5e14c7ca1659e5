#include "lookup/note_view.h"

#include "notes/note_row.h"
#include "platform/db/datasource.h"
#include "platform/ui/form.h"

namespace lookup {
namespace {

using ui::ControlRow;
using ui::Kind;

const QString kSong = QStringLiteral("宋体");
const QString kBlue = QStringLiteral("#0000ff");

// The boxes of item row k (from 1): item number, name and specification, unit, quantity, unit
// price, amount, remark.
const char* const kItemBoxes[notes::kNoteRowItems][7] = {
    {"Text6", "Text8", "Text67", "Text9", "Text10", "Text11", "Text12"},
    {"Text14", "Text15", "Text100", "Text16", "Text17", "Text18", "Text19"},
    {"Text21", "Text22", "Text101", "Text23", "Text24", "Text26", "Text27"},
    {"Text31", "Text70", "Text102", "Text71", "Text72", "Text75", "Text76"},
    {"Text78", "Text79", "Text104", "Text80", "Text81", "Text82", "Text83"},
    {"Text85", "Text86", "Text106", "Text87", "Text88", "Text89", "Text90"},
    {"Text92", "Text93", "Text107", "Text94", "Text95", "Text96", "Text97"}};

ControlRow label(const QString& name, const QString& caption, int left, int top, int width,
                 int height = 255) {
  return ControlRow(Kind::Label, name, caption, left, top, width, height).withFont({kSong, 10.5});
}

ControlRow box(const QString& name, int left, int top, int width, int alignment = 0) {
  ControlRow row(Kind::TextBox, name, QString(), left, top, width, 375);
  row.withFont({kSong, 10.5});
  row.alignment = alignment;
  return row;
}

QString* lineField(notes::NoteLine& line, int column) {
  QString* fields[] = {&line.hh,    &line.nameAndSpecification, &line.unit,  &line.qty,
                       &line.price, &line.amount,               &line.remark};
  return fields[column];
}

}  // namespace

const QStringList& marginBoxes() {
  static const QStringList boxes{"Text41", "Text43", "Text44", "Text45",
                                 "Text46", "Text63", "Text47", "Text105"};
  return boxes;
}

QString marginExtra(int k) { return QStringLiteral("margin%1").arg(k); }

std::vector<ui::Control> noteViewControls(int dx, int dy) {
  std::vector<ui::Control> c;
  auto at = [&c, dx, dy](ControlRow row) {
    row.left += dx;
    row.top += dy;
    c.push_back(row);
  };
  at(label("Label37", QStringLiteral("送           货         单"), 3360, 2400, 3975, 375)
         .withFont({kSong, 15}));
  at(label("Label17", QStringLiteral("客  户:"), 840, 2760, 855).colored(kBlue));
  ControlRow customer = box("Text3", 1800, 2760, 2970);
  customer.readOnly = true;
  at(customer);
  at(label("Label19", QStringLiteral("地  址："), 840, 3240, 975).colored(kBlue));
  ControlRow address = box("Text30", 1800, 3120, 4290);
  address.readOnly = true;
  at(address);
  at(label("Label2", QStringLiteral("№："), 7800, 2880, 495));
  at(box("Text42", 8400, 2760, 1455));
  at(label("Label1", QStringLiteral("日期："), 7680, 3240, 495));
  at(box("Text32", 8400, 3120, 1455));
  const std::pair<const char*, const char*> heads[] = {
      {"Label18", "货号"}, {"Label38", "品 名 规 格"}, {"Label9", "单位"}, {"Label39", "数量"},
      {"Label40", "单价"}, {"Label41", "金额"},        {"Label43", "备注"}};
  const int headLefts[] = {960, 2400, 3840, 4680, 5760, 6840, 7920};
  for (int i = 0; i < 7; ++i) {
    at(label(QString::fromLatin1(heads[i].first), QString::fromUtf8(heads[i].second), headLefts[i],
             3720, 200 * int(QString::fromUtf8(heads[i].second).size()) + 100));
  }
  const int lefts[] = {720, 1800, 3720, 4440, 5520, 6480, 7560};
  const int widths[] = {1095, 1935, 735, 1095, 975, 1095, 1935};
  for (int k = 0; k < notes::kNoteRowItems; ++k) {
    for (int col = 0; col < 7; ++col) {
      at(box(QString::fromLatin1(kItemBoxes[k][col]), lefts[col], 4080 + 360 * k, widths[col],
             col == 2 ? 0 : int(Qt::AlignCenter)));
    }
  }
  for (int k = 0; k < marginBoxes().size(); ++k) {
    ControlRow margin(Kind::TextBox, marginBoxes()[k], QString(), 9510, 4080 + 360 * k, 615, 375);
    at(margin);
  }
  // The captions of the total row stand 60 twips higher than the others beside their boxes: a line
  // of text is taller here than 255 twips, and lower its foot would run into the remark box.
  at(label("Label50", QStringLiteral("金额大写："), 840, 6660, 975));
  at(box("Text98", 1920, 6600, 4575));
  at(ControlRow(Kind::Label, "Label49", QStringLiteral("合计："), 6600, 6660, 975, 255));
  at(box("Text99", 7680, 6600, 1095, int(Qt::AlignCenter)));
  at(label("Label44", QStringLiteral("备注："), 840, 7080, 735));
  at(box("Text36", 1440, 6960, 8055));
  at(box("Text37", 1440, 7320, 8055));
  at(box("Text38", 1440, 7680, 8055));
  at(label("Label45", QStringLiteral("制单人签名、盖章："), 840, 8160, 1695).withFont({kSong, 9}));
  at(box("Text103", 2520, 8160, 1215));
  at(label("Label46", QStringLiteral("客户签名、盖章"), 6600, 8160, 2055, 375));
  // The frame of the item area and the separators of the column heads. The edges stand just
  // outside the boxes whose borders meet them, and the separators end where the first row's
  // boxes begin, so that no rule runs under a box.
  const int rules[][4] = {{705, 3600, 9495, 3600}, {9495, 3600, 9495, 8070}, {705, 3600, 705, 8070},
                          {1800, 3600, 1800, 4080}, {3720, 3600, 3720, 4080}, {4440, 3600, 4440, 4080},
                          {5520, 3600, 5520, 4080}, {6480, 3600, 6480, 4080}, {7560, 3600, 7560, 4080},
                          {705, 8070, 1680, 8070}};
  int n = 0;
  for (const auto& r : rules) {
    at(ui::rule(QStringLiteral("Line%1").arg(++n), r[0], r[1], r[2], r[3]));
  }
  return c;
}

void ShowNote(ui::Form& form, const db::DataSource& notes, const db::DataSource& company) {
  if (notes.eof() || notes.bof()) return;
  const notes::Note note = notes::readNoteRow(notes);
  form.setText(QStringLiteral("Text25"), company.field(QStringLiteral("gsmc")));
  form.setText(QString::fromLatin1(kCompanyAddress), company.field(QStringLiteral("dzh")));
  form.setText(QString::fromLatin1(kCompanyPhone), company.field(QStringLiteral("dh")));
  form.setText(QString::fromLatin1(kCompanyFax), company.field(QStringLiteral("chzh")));
  const notes::NoteHeader& h = note.header;
  form.setText(QStringLiteral("Text3"), h.customer);
  form.setText(QStringLiteral("Text30"), note.extras.value(notes::kAddressExtra));
  form.setText(QStringLiteral("Text42"), h.number);
  form.setText(QStringLiteral("Text32"), h.date);
  for (int k = 0; k < notes::kNoteRowItems; ++k) {
    notes::NoteLine line = note.lines[size_t(k)];
    for (int col = 0; col < 7; ++col) {
      form.setText(QString::fromLatin1(kItemBoxes[k][col]), *lineField(line, col));
    }
  }
  form.setText(QStringLiteral("Text98"), h.capitals);
  form.setText(QStringLiteral("Text99"), h.total);
  form.setText(QStringLiteral("Text36"), h.remark);
  form.setText(QStringLiteral("Text37"), note.extras.value(notes::kRemark2Extra));
  form.setText(QStringLiteral("Text38"), note.extras.value(notes::kRemark3Extra));
  form.setText(QStringLiteral("Text103"), h.maker);
  form.setText(QStringLiteral("Label4"), h.state);
}

const notes::SettingsSet& lookupSettings() {
  static const notes::SettingsSet set = [] {
    notes::SettingsSet s;
    s.file = QString::fromLatin1(kSettingsFile);
    auto add = [&s](const QString& box, bool asStored) {
      notes::Setting setting;
      setting.key = box.toLower();
      setting.box = box;
      setting.kind = notes::Setting::Kind::Text;
      setting.asStored = asStored;
      s.settings.push_back(setting);
    };
    for (const QString& box : marginBoxes()) add(box, false);
    for (const char* box : {"Text68", "Text69", "Text65", "Text66", "Text35", "Text39", "Text110", "Text111"}) {
      add(QString::fromLatin1(box), true);
    }
    return s;
  }();
  return set;
}

void loadSettings(ui::Form& form, const QStringList& suffixes) {
  const notes::PrintSettings settings = notes::LoadPrintSettings(lookupSettings());
  for (const notes::Setting& setting : lookupSettings().settings) {
    if (!suffixes.isEmpty() && !suffixes.contains(setting.key)) continue;
    form.setText(*setting.box, setting.asStored ? settings.raw(setting.key) : settings.text(setting.key));
  }
}

notes::Note viewedNote(const ui::Form& form) {
  notes::Note note;
  notes::NoteHeader& h = note.header;
  h.company = form.text(QStringLiteral("Text25"));
  h.customer = form.text(QStringLiteral("Text3"));
  h.number = form.text(QStringLiteral("Text42"));
  h.date = form.text(QStringLiteral("Text32"));
  h.capitals = form.text(QStringLiteral("Text98"));
  h.total = form.text(QStringLiteral("Text99"));
  h.remark = form.text(QStringLiteral("Text36"));
  h.maker = form.text(QStringLiteral("Text103"));
  h.state = form.text(QStringLiteral("Label4"));
  for (const char* box : {kCompanyAddress, kCompanyPhone, kCompanyFax}) {
    note.extras.insert(QString::fromLatin1(box), form.text(QString::fromLatin1(box)));
  }
  note.extras.insert(QString::fromLatin1(notes::kAddressExtra), form.text(QStringLiteral("Text30")));
  note.extras.insert(QString::fromLatin1(notes::kRemark2Extra), form.text(QStringLiteral("Text37")));
  note.extras.insert(QString::fromLatin1(notes::kRemark3Extra), form.text(QStringLiteral("Text38")));
  for (int k = 0; k < marginBoxes().size(); ++k) {
    note.extras.insert(marginExtra(k + 1), form.text(marginBoxes()[k]));
  }
  for (int k = 0; k < notes::kNoteRowItems; ++k) {
    notes::NoteLine line;
    for (int col = 0; col < 7; ++col) *lineField(line, col) = form.text(QString::fromLatin1(kItemBoxes[k][col]));
    note.lines.push_back(line);
  }
  return note;
}

}  // namespace lookup
