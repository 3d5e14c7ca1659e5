// Reprint kinds as configurations: the two built reprints are sound, a kind naming a control its
// window lacks or a setting its set lacks is refused, and a reprint of ten lines over the second
// file shows and prints a ten-line note with a side text from the settings.
#include <stdexcept>

#include "data/files.h"
#include "note_test_support.h"
#include "notes/note_store.h"
#include "notes/reprint/delivery_reprints.h"
#include "notes/reprint/reprint_window.h"
#include "notes/reprint/stock_reprints.h"
#include "notes/stockin/stockin_lines.h"
#include "platform/ini/inifile.h"

namespace {

using note_testing::click;

// A bare form that only makes the controls a kind lists. ReprintForm's constructor throws on an
// unsound kind, so the checks that need real controls to look at run against this form instead.
class Built : public ui::Form {
 public:
  explicit Built(const notes::ReprintKind& kind) { build(kind.controls); }
};

// Ten view rows over shdmx of the second file; the page prints the number, the ten lines and the
// side text gs2text41 of tjyx2.ini.
notes::ReprintKind tenLineReprint() {
  // Order matters below: the window height is worked out from k.lines, and the controls from
  // k.lines and k.boxes, so both must be final before those calls. A later change to either leaves
  // the controls as they were.
  notes::ReprintKind k;
  k.formName = "tenreprint";
  k.caption = "十行重打";
  k.lines = notes::viewLines(notes::halfPageLines());
  // Text49 is line 8's quantity here: the number has a box of its own.
  k.boxes = notes::reprintBoxes();
  k.boxes.number = "Text130";
  k.clientWidth = notes::kReprintWindowWidth;
  k.clientHeight = notes::reprintWindowHeight(k.lines);
  k.handles = notes::reprintWindowHandles();
  k.controls = notes::reprintWindowControls(
      {k.caption, 1935, "请输入单号", 600, 960, 2400, 840, 3720, "货      单", 6120}, k.lines,
      k.boxes);
  const QString file = QString::fromLatin1(data::kSecondDb);
  k.company = {file, "bssz"};
  k.noteRows = {file, "shdmx"};
  k.numberColumn = "shdhm";
  k.emptyNumberMessage = "请输入单号！";
  k.notFoundQuestion = "没有查询到，是否重新查询？";
  k.findTitle = "十行重打";
  k.confirmTitle = "十行重打";
  // Page texts name a setting without its prefix: text41 in this set is the ini key gs2text41.
  k.settings = notes::noteSettingsSet("tjyx2.ini", "gs2").readOnly();
  // These choices have an unset state distinct from false. Each must be stated, even as false, or
  // the form refuses the kind.
  k.whiteBackground = false;
  k.minMaxButtons = true;
  k.refuseNonNumbers = false;
  k.findFocusesNumber = true;
  k.makerWithHeader = false;
  k.savedAmounts = false;
  k.page.offsetXKey = notes::setting::kOffsetX;
  k.page.offsetYKey = notes::setting::kOffsetY;
  k.page.texts.push_back(notes::fieldText(9000, 1400, 12, notes::NoteField::Number));
  notes::addLineTexts(k.page, {450, 2100}, 2500, 300, 10, 10);
  k.page.texts.push_back(notes::settingText(11000, 2500, 10, "text41"));
  k.variant = notes::singleCopy();
  k.jobName = "十行重打";
  return k;
}

// ui::form<T>() is given no kind, so the configuration is bound here in a default constructor.
class TenLineReprint : public notes::ReprintForm {
 public:
  TenLineReprint() : ReprintForm(tenLineReprint()) {}
};

TEST(ReprintKinds, EveryKindIsSoundAndAnUnsoundOneIsRefused) {
  // The ten-line kind passes the same checks as the others, so each refusal further down comes
  // from the one change made to it.
  for (const notes::ReprintKind& kind :
       {notes::Ckdcd::configuration(), notes::Rkdcd::configuration(), tenLineReprint(),
        notes::Hdcd2::configuration(), notes::Hdcda4::configuration()}) {
    SCOPED_TRACE(kind.formName.toStdString());
    Built form(kind);
    EXPECT_EQ(notes::missingControls(kind, form), QStringList());
    EXPECT_EQ(notes::configurationFaults(kind), QStringList());
  }
  // The controls were already made for ten rows. The eleventh row copies the tenth, whose boxes
  // exist, so only the renamed Text999 is missing.
  notes::ReprintKind lacking = tenLineReprint();
  lacking.lines.push_back(lacking.lines.back());
  lacking.lines.back().qty = "Text999";
  Built form(lacking);
  EXPECT_EQ(notes::missingControls(lacking, form), QStringList{"Text999"});
  // The braces are needed: with parentheses this statement would declare a new variable named
  // lacking rather than build a form from the kind.
  EXPECT_THROW(notes::ReprintForm{lacking}, std::logic_error);

  notes::ReprintKind twice = tenLineReprint();
  twice.boxes.number = "Text49";
  const QStringList roles = notes::controlsInTwoRoles(twice);
  // Stops the test unless there is exactly one entry, which also keeps roles[0] within the list.
  ASSERT_EQ(roles.size(), 1);
  EXPECT_TRUE(roles[0].startsWith("Text49: ")) << roles[0].toStdString();
  EXPECT_THROW(notes::ReprintForm{twice}, std::logic_error);

  // Only the page changes; the set has no gs2text57, and the fault names the full key, prefix
  // included.
  notes::ReprintKind unset = tenLineReprint();
  unset.page.texts.push_back(notes::settingText(0, 0, 10, "text57"));
  EXPECT_EQ(notes::configurationFaults(unset),
            QStringList{"its page uses setting gs2text57, not in its set"});
  EXPECT_THROW(notes::ReprintForm{unset}, std::logic_error);
}

// Nothing is chosen for a kind: one that leaves its window's size, its number column, the title
// of its find's messages, a handler's control, how it prints or any of its choices unstated is
// refused.
TEST(ReprintKinds, AKindLeavingItsSizeOrANameUnstatedIsRefused) {
  // Each change spoils one field, and fault is a fragment of the message expected for it, so a
  // refusal for some other reason fails the case.
  const struct {
    const char* what;
    void (*change)(notes::ReprintKind&);
    const char* fault;
  } cases[] = {
      {"no width", [](notes::ReprintKind& k) { k.clientWidth = 0; }, "no window size"},
      {"no number column", [](notes::ReprintKind& k) { k.numberColumn.clear(); }, "no number column"},
      {"no find title", [](notes::ReprintKind& k) { k.findTitle.clear(); }, "no title"},
      {"no find button", [](notes::ReprintKind& k) { k.handles.find.clear(); }, "names controls"},
      {"no variant", [](notes::ReprintKind& k) { k.variant.reset(); }, "how it prints"},
      {"no copy", [](notes::ReprintKind& k) { k.variant->copyShifts.clear(); }, "prints no copy"},
      {"no page offsets", [](notes::ReprintKind& k) { k.page.offsetXKey.clear(); },
       "its page names no whole-print offsets"},
      {"no background", [](notes::ReprintKind& k) { k.whiteBackground.reset(); }, "its background"},
      {"no buttons choice", [](notes::ReprintKind& k) { k.minMaxButtons.reset(); }, "maximise"},
      {"no number refusal", [](notes::ReprintKind& k) { k.refuseNonNumbers.reset(); },
       "is not a number"},
      {"no find focus", [](notes::ReprintKind& k) { k.findFocusesNumber.reset(); },
       "where a find puts the focus"},
      {"no maker choice", [](notes::ReprintKind& k) { k.makerWithHeader.reset(); },
       "the maker comes with the header"},
      {"no amounts choice", [](notes::ReprintKind& k) { k.savedAmounts.reset(); },
       "which amounts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh kind for every case keeps one case's change out of the next.
    notes::ReprintKind kind = tenLineReprint();
    c.change(kind);
    try {
      notes::ReprintForm form(kind);
      // Reached only when the constructor accepted the spoiled kind.
      ADD_FAILURE() << "built";
    } catch (const std::logic_error& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.fault))) << e.what();
    }
  }
}

using TenLineReprintTest = note_testing::FormOverOwnFilesTest;

TEST_F(TenLineReprintTest, ShowsAndPrintsATenLineNoteWithASideTextFromTheSettings) {
  // Written under the full key, and before the form exists, so the text is in place whenever the
  // form reads its settings.
  ASSERT_TRUE(ini::write("tjyx2.ini", "MyApp", "gs2text41", "白联存根"));
  {
    // The block drops the test's own database handle before the form is opened on the same file.
    auto db = db::Database::open(data::kSecondDb);
    notes::Note note;
    note.header.systemNumber = note.header.number = "8";
    note.header.customer = "青山建材";
    note.header.date = "2024-03-01";
    note.header.maker = "张三";
    for (int k = 1; k <= 10; ++k) {
      notes::NoteLine line;
      line.hh = QString("H%1").arg(k);
      line.nameAndSpecification = line.hiddenName = QString("货品%1").arg(k);
      // The saved amount agrees with quantity times price, 2 × 1.5 = 3, so the 3 and the total of
      // 30 expected below hold whether amounts are taken as saved or worked out again.
      line.qty = "2";
      line.price = "1.5";
      line.amount = "3";
      note.lines.push_back(line);
    }
    notes::NoteStore(*db, "shdmx").write(note);
  }
  TenLineReprint& f = ui::form<TenLineReprint>();
  f.show();
  f.setText("Text29", "8");
  click(f, "Command8");
  // A find that succeeds asks nothing; a note not found would have put a question.
  EXPECT_TRUE(prompts_.asked.empty());
  const std::vector<notes::LineBoxes> lines = notes::viewLines(notes::halfPageLines());
  // Index 9 is the tenth and last row, so this shows that the note is not cut off at the five rows
  // of the other views.
  EXPECT_EQ(f.text(lines[9].nameAndSpecification), "货品10");
  EXPECT_EQ(f.text(lines[9].amount), "3");
  EXPECT_EQ(f.text("Text99"), "30");
  EXPECT_EQ(f.text("Text3"), "青山建材");

  // The answer is queued first because the click asks its question before it returns.
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command14");
  const std::vector<QString> texts = jobs_.last().texts();
  // One text from each source on the page: the number box, the first and last lines, and the
  // setting. Texts are compared whole, so H8 cannot pass for the number 8.
  for (const char* wanted : {"8", "H1", "货品10", "白联存根"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromUtf8(wanted)), texts.end())
        << wanted;
  }
  EXPECT_EQ(jobs_.last().ops.back().kind, print::PrintOp::EndDoc);
}

}  // namespace
