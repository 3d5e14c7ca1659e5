/*
 * Ties the fields of a note to named boxes, places those boxes, and fills them. noteView() says
 * which box holds which field, noteViewControls() creates the boxes under the same names, and
 * ShowNote() hands a note and that mapping to notes::showNote. lookupSettings() and loadSettings()
 * do the same for the settings kept in boxes. The box names are the only link between these parts,
 * so a renamed box has to change in each of them. The mapping and the settings set are built on
 * first use and then shared.
 */
#include "lookup/note_view.h"

#include "data/files.h"
#include "notes/note_row.h"
#include "platform/db/datasource.h"
#include "platform/ui/form.h"

namespace lookup {
namespace {


using ui::kSong;
const ui::Font kText{kSong, 10.5};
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

}  // namespace

// A box's position here, not the number in its name, decides its text's key and its place on the
// form. Text44 stands third, so it pairs with marginExtra(3) and is placed at 4080 + 360 * 2 =
// 4800.
const QStringList& marginBoxes() {
  static const QStringList boxes{"Text41", "Text43", "Text44", "Text45",
                                 "Text46", "Text63", "Text47", "Text105"};
  return boxes;
}

// The view stores a margin text under this key and the reprint page asks for it by the same key.
// The page asks for k from 1 to 8, so a change in the number of margin boxes has to be made there
// too.
QString marginExtra(int k) { return QStringLiteral("margin%1").arg(k); }

const notes::NoteView& noteView() {
  static const notes::NoteView view = [] {
    notes::NoteView v;
    notes::HeaderBoxes& h = v.header;
    h.customer = QStringLiteral("Text3");
    h.company = QStringLiteral("Text25");
    h.maker = QStringLiteral("Text103");
    h.date = QStringLiteral("Text32");
    h.remark = QStringLiteral("Text36");
    h.number = QStringLiteral("Text42");
    h.capitals = QStringLiteral("Text98");
    h.total = QStringLiteral("Text99");
    using notes::NoteField;
    v.shown = {NoteField::Company,  NoteField::Customer, NoteField::Number, NoteField::Date,
               NoteField::Capitals, NoteField::Total,    NoteField::Remark, NoteField::Maker};
    v.state = QStringLiteral("Label4");
    // Columns of kItemBoxes are matched to fields by position, and its rows become the item lines
    // in the same order. Reordering either changes which text lands in which box.
    for (const auto& row : kItemBoxes) {
      notes::LineBoxes line;
      line.hh = QString::fromLatin1(row[0]);
      line.nameAndSpecification = QString::fromLatin1(row[1]);
      line.unit = QString::fromLatin1(row[2]);
      line.qty = QString::fromLatin1(row[3]);
      line.price = QString::fromLatin1(row[4]);
      line.amount = QString::fromLatin1(row[5]);
      line.remark = QString::fromLatin1(row[6]);
      v.lines.push_back(line);
    }
    // The company's details use the box name as the key of the extra as well, which lets ShowNote
    // and the reprint page address them by the same constants.
    for (const char* box : {kCompanyAddress, kCompanyPhone, kCompanyFax}) {
      v.extras.push_back({QString::fromLatin1(box), QString::fromLatin1(box)});
    }
    v.extras.push_back({QStringLiteral("Text30"), QString::fromLatin1(notes::kAddressExtra)});
    v.extras.push_back({QStringLiteral("Text37"), QString::fromLatin1(notes::kRemark2Extra)});
    v.extras.push_back({QStringLiteral("Text38"), QString::fromLatin1(notes::kRemark3Extra)});
    // The list counts from 0 and the margin keys from 1, hence k + 1.
    for (int k = 0; k < marginBoxes().size(); ++k) {
      v.beside.push_back({marginBoxes()[k], marginExtra(k + 1)});
    }
    return v;
  }();
  return view;
}

// Each control is written with its unmoved position and passed through the local helper, which
// shifts a copy by (dx, dy) before storing it. A control added to the vector directly would stay
// behind when the view is moved.
std::vector<ui::Control> noteViewControls(int dx, int dy) {
  std::vector<ui::Control> c;
  auto at = [&c, dx, dy](ui::Control row) {
    row.left += dx;
    row.top += dy;
    c.push_back(row);
  };
  at(ui::label("Label37", QStringLiteral("送           货         单"), 3360, 2400, 3975, 375)
         .withFont({kSong, 15}));
  at(ui::label("Label17", QStringLiteral("客  户:"), 840, 2760, 855)
         .withFont(kText)
         .colored(kBlue));
  at(ui::box("Text3", 1800, 2760, 2970).withFont(kText).locked());
  at(ui::label("Label19", QStringLiteral("地  址："), 840, 3240, 975)
         .withFont(kText)
         .colored(kBlue));
  at(ui::box("Text30", 1800, 3120, 4290).withFont(kText).locked());
  at(ui::label("Label2", QStringLiteral("№："), 7800, 2880, 495).withFont(kText));
  // The customer and address boxes above are locked, while this one and the other header boxes
  // placed below are not. What is typed into them goes into a reprint, which reads the note from
  // the boxes.
  at(ui::box("Text42", 8400, 2760, 1455).withFont(kText));
  at(ui::label("Label1", QStringLiteral("日期："), 7680, 3240, 495).withFont(kText));
  at(ui::box("Text32", 8400, 3120, 1455).withFont(kText));
  const std::pair<const char*, const char*> heads[] = {
      {"Label18", "货号"}, {"Label38", "品 名 规 格"}, {"Label9", "单位"}, {"Label39", "数量"},
      {"Label40", "单价"}, {"Label41", "金额"},        {"Label43", "备注"}};
  const int headLefts[] = {960, 2400, 3840, 4680, 5760, 6840, 7920};
  // The label's width follows its caption: 200 twips a character and 100 to spare. The two
  // characters of the unit caption give 500, and the name caption, seven with its spaces, gives
  // 1500.
  for (int i = 0; i < 7; ++i) {
    const QString caption = QString::fromUtf8(heads[i].second);
    at(ui::label(QString::fromLatin1(heads[i].first), caption, headLefts[i], 3720,
                 200 * int(caption.size()) + 100)
           .withFont(kText));
  }
  const int centre = int(Qt::AlignCenter);
  // The item boxes take their names from noteView(), so the mapping and the form cannot disagree
  // on them. The triples are left edge, width and alignment, in the order of the item columns.
  // Each column reaches 15 twips into the next, as 720 + 1095 = 1815 against 1800, and the last
  // ends at 7560 + 1935 = 9495, where the right edge of the frame stands.
  for (const ui::Control& box : notes::viewRows(noteView().lines,
                                                {{{720, 1095, centre},
                                                  {1800, 1935, centre},
                                                  {3720, 735, 0},
                                                  {4440, 1095, centre},
                                                  {5520, 975, centre},
                                                  {6480, 1095, centre},
                                                  {7560, 1935, centre}}},
                                                0, 4080)) {
    at(box);
  }
  // The boxes begin level with the first item row, and the eighth stands at 4080 + 360 * 7 = 6600,
  // level with the total row. Their left edge is 15 twips outside the frame's right edge at 9495.
  for (int k = 0; k < marginBoxes().size(); ++k) {
    at(ui::box(marginBoxes()[k], 9510, 4080 + 360 * k, 615));
  }
  // The captions of the total row stand 60 twips higher than the others beside their boxes: a line
  // of text is taller here than 255 twips, and lower its foot would run into the remark box.
  at(ui::label("Label50", QStringLiteral("金额大写："), 840, 6660, 975).withFont(kText));
  at(ui::box("Text98", 1920, 6600, 4575).withFont(kText));
  at(ui::label("Label49", QStringLiteral("合计："), 6600, 6660, 975));
  at(ui::box("Text99", 7680, 6600, 1095).withFont(kText).aligned(centre));
  at(ui::label("Label44", QStringLiteral("备注："), 840, 7080, 735).withFont(kText));
  at(ui::box("Text36", 1440, 6960, 8055).withFont(kText));
  at(ui::box("Text37", 1440, 7320, 8055).withFont(kText));
  at(ui::box("Text38", 1440, 7680, 8055).withFont(kText));
  at(ui::label("Label45", QStringLiteral("制单人签名、盖章："), 840, 8160, 1695)
         .withFont({kSong, 9}));
  at(ui::box("Text103", 2520, 8160, 1215).withFont(kText));
  at(ui::label("Label46", QStringLiteral("客户签名、盖章"), 6600, 8160, 2055, 375).withFont(kText));
  // The frame of the item area and the separators of the column heads. The edges stand just
  // outside the boxes whose borders meet them, and the separators end where the first row's
  // boxes begin, so that no rule runs under a box.
  const int rules[][4] = {{705, 3600, 9495, 3600}, {9495, 3600, 9495, 8070}, {705, 3600, 705, 8070},
                          {1800, 3600, 1800, 4080}, {3720, 3600, 3720, 4080}, {4440, 3600, 4440, 4080},
                          {5520, 3600, 5520, 4080}, {6480, 3600, 6480, 4080}, {7560, 3600, 7560, 4080},
                          {705, 8070, 1680, 8070}};
  int n = 0;
  // The counter is raised before use, so the ten rules are named Line1 to Line10 in the order of
  // the table.
  for (const auto& r : rules) {
    at(ui::rule(QStringLiteral("Line%1").arg(++n), r[0], r[1], r[2], r[3]));
  }
  return c;
}

// Both sources are read completely before the form is touched, so a read that throws leaves the
// earlier note in view. The company name comes from the company row and replaces whatever the
// note's own header held.
void ShowNote(ui::Form& form, const db::DataSource& notes, const db::DataSource& company) {
  if (notes.eof() || notes.bof()) return;
  notes::Note note = notes::readNoteRow(notes);
  note.header.company = company.field(QStringLiteral("gsmc"));
  note.extras.insert(QString::fromLatin1(kCompanyAddress), company.field(QStringLiteral("dzh")));
  note.extras.insert(QString::fromLatin1(kCompanyPhone), company.field(QStringLiteral("dh")));
  note.extras.insert(QString::fromLatin1(kCompanyFax), company.field(QStringLiteral("chzh")));
  notes::showNote(form, noteView(), note);
}

// Every setting names both its key and its box, the key being the box name in lower case: Text41
// reads text41.
const notes::SettingsSet& lookupSettings() {
  static const notes::SettingsSet set = [] {
    notes::SettingsSet s;
    s.file = QString::fromLatin1(data::kLookupSettings);
    auto add = [&s](const QString& box, bool asStored) {
      s.settings.push_back({.key = box.toLower(),
                            .box = box,
                            .kind = notes::Setting::Kind::Text,
                            .written = false,
                            .asStored = asStored,
                            .editable = false});
    };
    // The flag decides how loadSettings fills the box: false takes settings.text(), true takes
    // settings.raw(). The reprint hands the boxes' contents back as raw values, so the offsets and
    // sizes have to be loaded raw.
    for (const QString& box : marginBoxes()) add(box, false);
    for (const char* box : {"Text68", "Text69", "Text65", "Text66", "Text35", "Text39", "Text110", "Text111"}) {
      add(QString::fromLatin1(box), true);
    }
    return s;
  }();
  return set;
}

// The settings are loaded in full whatever is asked for, and the suffixes only choose which boxes
// are written. They are compared with the lower-case keys, case included: text35 selects a box,
// Text35 selects none. The box is dereferenced unchecked, which holds because every setting
// declared above has one.
void loadSettings(ui::Form& form, const QStringList& suffixes) {
  const notes::PrintSettings settings = notes::LoadPrintSettings(lookupSettings());
  for (const notes::Setting& setting : lookupSettings().settings) {
    if (!suffixes.isEmpty() && !suffixes.contains(setting.key)) continue;
    form.setText(*setting.box, setting.asStored ? settings.raw(setting.key) : settings.text(setting.key));
  }
}

}  // namespace lookup
