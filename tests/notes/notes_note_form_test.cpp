// The note form's configuration: every kind names only controls it has, and one that names a
// control it lacks, gives a control two roles, or books stock it has no table for is refused when
// its form is built. A kind is a table plus a configuration: a ten-line note without stock over a
// file that has no inventory opens, prints two copies and saves, and its settings set's Save
// writes exactly the keys it writes.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <functional>
#include <stdexcept>

#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/stjyx2.h"
#include "notes/note_controls.h"
#include "notes/note_form.h"
#include "notes/preprinted/stjyx6.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy.h"
#include "notes/stockin/rkddy2.h"
#include "notes/stockin/stockin_lines.h"
#include "note_test_support.h"
#include "ten_line_note.h"
#include "data/tables.h"
#include "platform/appfolder.h"
#include "platform/ini/inifile.h"

namespace {

using note_testing::click;
using note_testing::TenLine;
using note_testing::tenLineKind;

// A form of `kind` as built, without loading it (nothing is opened or read).
class Built : public ui::Form {
 public:
  explicit Built(const notes::NoteKind& kind) { build(kind.controls); }
};

TEST(NoteKinds, EveryKindNamesOnlyControlsItHas) {
  const notes::NoteKind kinds[] = {notes::Stjyx2::configuration(), notes::Ckddy::configuration(),
                                   notes::Ckpk::configuration(),   notes::Rkddy2::configuration(),
                                   notes::Ckpy::configuration(),   notes::Rkddy::configuration(),
                                   notes::Stjyx6::configuration()};
  for (const notes::NoteKind& kind : kinds) {
    SCOPED_TRACE(kind.formName.toStdString());
    Built form(kind);
    EXPECT_EQ(notes::missingControls(kind, form), QStringList());
    EXPECT_EQ(notes::controlsInTwoRoles(kind), QStringList());
    EXPECT_EQ(notes::configurationFaults(kind), QStringList());
    EXPECT_EQ(notes::callerKeys(kind).size(), size_t(kind.pickerKeys.size()));
  }
}

// A note's texts fit what its record takes: every text box of every kind (the note's boxes, its
// lines' visible and hidden boxes, the settings a note prints) takes no more characters than a
// text of a note takes in the books and in its print record; a text put or pasted into one is cut
// there.
TEST(NoteKinds, EveryTextBoxTakesNoMoreThanANoteTextTakes) {
  const notes::NoteKind kinds[] = {notes::Stjyx2::configuration(), notes::Ckddy::configuration(),
                                   notes::Ckpk::configuration(),   notes::Rkddy2::configuration(),
                                   notes::Ckpy::configuration(),   notes::Rkddy::configuration(),
                                   notes::Stjyx6::configuration()};
  const QString pasted(17000, u'张');
  QApplication::clipboard()->setText(pasted);
  for (const notes::NoteKind& kind : kinds) {
    SCOPED_TRACE(kind.formName.toStdString());
    notes::NoteForm form(kind);
    const QList<QLineEdit*> boxes = form.findChildren<QLineEdit*>();
    for (const QString& name : {kind.boxes.customer, kind.boxes.remark, kind.lines[0].hh, kind.lines[0].nameAndSpecification,
                                kind.lines[0].hiddenName}) {
      EXPECT_TRUE(boxes.contains(form.findChild<QLineEdit*>(name))) << name.toStdString();
    }
    for (QLineEdit* box : boxes) {
      box->setText(pasted);
      EXPECT_EQ(box->text().size(), data::kNoteTextLength) << box->objectName().toStdString();
      if (box->isReadOnly()) continue;
      box->clear();
      box->paste();
      EXPECT_EQ(box->text(), pasted.left(data::kNoteTextLength)) << box->objectName().toStdString();
    }
  }
}

TEST(NoteKinds, AKindNamingAControlItLacksIsRefused) {
  notes::NoteKind kind = notes::Stjyx2::configuration();
  kind.boxes.stock = "Text999";
  kind.lines[4].hiddenInitials = "Text998";
  Built form(kind);
  EXPECT_EQ(notes::missingControls(kind, form), (QStringList{"Text999", "Text998"}));
  EXPECT_THROW(notes::NoteForm{kind}, std::logic_error);
}

// The five-line boxes over the ten-line block collide: the stock box is line 8's item number, the
// print button line 8's picker.
TEST(NoteKinds, AKindGivingAControlTwoRolesIsRefused) {
  const struct {
    const char* what;
    void (*change)(notes::NoteKind&);
    const char* name;
  } cases[] = {
      {"stock box on a quantity", [](notes::NoteKind& k) { k.boxes.stock = "Text9"; }, "Text9"},
      {"print button on a picker", [](notes::NoteKind& k) { k.boxes.print = "Command3"; },
       "Command3"},
      {"settings box on the remark", [](notes::NoteKind& k) { k.settings.settings[1].box = "Text36"; },
       "Text36"},
      {"page text on a settings box", [](notes::NoteKind& k) {
         k.settings.noteTexts.push_back({"Text33", "text41"});
       }, "Text33"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    notes::NoteKind kind = notes::Stjyx2::configuration();
    c.change(kind);
    const QStringList twice = notes::controlsInTwoRoles(kind);
    ASSERT_EQ(twice.size(), 1);
    EXPECT_TRUE(twice[0].startsWith(QString::fromLatin1(c.name) + ":")) << twice[0].toStdString();
    EXPECT_THROW(notes::NoteForm{kind}, std::logic_error);
  }
}

// Nothing is assumed for a kind: its print command names its button, its engine and both its
// choices, a booking needs a stock table in the note rows' file, every key its page or the form
// uses is in its set, it says how it prints and prints a copy, and it states its size, number
// column, saved state and dz, lines, current records, where the inventory stands, what a pick
// hands over and where Enter in line 1's quantity goes.
TEST(NoteKinds, AKindMissingWhatItNeedsIsRefused) {
  const struct {
    const char* what;
    void (*change)(notes::NoteKind&);
    const char* fault;
  } cases[] = {
      {"no engine", [](notes::NoteKind& k) { k.print.stock = nullptr; }, "names no stock engine"},
      {"no stock table",
       [](notes::NoteKind& k) {
         k.tables.stock.reset();
         k.currentRecords = notes::standardRecordCopies(k);
       },
       "books stock without a stock table"},
      {"stock in another file",
       [](notes::NoteKind& k) { k.tables.stock->file = QString::fromLatin1(data::kPreprintDb); },
       "books stock in another file"},
      {"page key outside the set", [](notes::NoteKind& k) { k.print.page.texts[0].yKey = "text58"; },
       "uses setting gs4text58"},
      {"no copy", [](notes::NoteKind& k) { k.print.variant->copyShifts.clear(); },
       "prints no copy"},
      {"no variant", [](notes::NoteKind& k) { k.print.variant.reset(); },
       "does not say how it prints"},
      {"no page offsets", [](notes::NoteKind& k) { k.print.page.offsetYKey.clear(); },
       "its page names no whole-print offsets"},
      {"remark key outside the set", [](notes::NoteKind& k) { k.settings.remarkKey = "text99"; },
       "uses setting gs4text99, not in its set"},
      {"maker choice outside the set", [](notes::NoteKind& k) { k.makerChoice = "text99"; },
       "uses setting gs4text99, not in its set"},
      {"no print button", [](notes::NoteKind& k) { k.print.button.clear(); }, "names no button"},
      {"no required-boxes choice", [](notes::NoteKind& k) { k.print.checksRequired.reset(); },
       "whether it checks the required boxes"},
      {"no payment choice", [](notes::NoteKind& k) { k.print.savesPayment.reset(); },
       "whether it saves the payment"},
      {"no window size", [](notes::NoteKind& k) { k.clientWidth = 0; }, "no window size"},
      {"no number column", [](notes::NoteKind& k) { k.numberColumn.clear(); }, "no number column"},
      {"no saved state", [](notes::NoteKind& k) { k.state.clear(); }, "no saved state or dz"},
      {"no dz", [](notes::NoteKind& k) { k.dz.clear(); }, "no saved state or dz"},
      {"no note lines", [](notes::NoteKind& k) { k.lines.clear(); }, "no note lines"},
      {"no current records", [](notes::NoteKind& k) { k.currentRecords.clear(); },
       "copies no current records"},
      {"no inventory row", [](notes::NoteKind& k) { k.stockAtLastRow.reset(); },
       "where the inventory stands"},
      {"no pick hand-over", [](notes::NoteKind& k) { k.pickerTakes.reset(); },
       "what a pick hands over"},
      {"no save choice", [](notes::NoteKind& k) { k.settings.saveFillsNote.reset(); },
       "whether Save fills the note"},
      {"no first quantity choice", [](notes::NoteKind& k) { k.firstQuantityKeepsFocus.reset(); },
       "Enter in line 1's quantity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    notes::NoteKind kind = notes::Stjyx2::configuration();
    c.change(kind);
    const QStringList faults = notes::configurationFaults(kind);
    ASSERT_EQ(faults.size(), 1) << faults.join("; ").toStdString();
    EXPECT_TRUE(faults[0].contains(QString::fromLatin1(c.fault))) << faults[0].toStdString();
    EXPECT_THROW(notes::NoteForm{kind}, std::logic_error);
  }
  // Without stock, no stock table is needed.
  notes::NoteKind kind = notes::Stjyx2::configuration();
  kind.tables.stock.reset();
  kind.print.stock = &notes::noStock();
  kind.boxes.stock.reset();
  kind.currentRecords = notes::standardRecordCopies(kind);
  EXPECT_EQ(notes::configurationFaults(kind), QStringList());
}

using TenLineNote = note_testing::FormOverOwnFilesTest;

TEST_F(TenLineNote, OpensOverAFileWithoutInventoryPrintsTwoCopiesAndSaves) {
  ASSERT_TRUE(ini::write("tjyx2.ini", "MyApp", "gs2text57", "57"));
  TenLine& f = ui::form<TenLine>();
  f.show();
  EXPECT_EQ(f.text("Text42"), "1");
  const std::vector<notes::LineBoxes> lines = notes::halfPageLines();
  for (int k = 1; k <= 6; ++k) {
    const notes::LineBoxes& b = lines[size_t(k - 1)];
    f.setText(b.hh, QString("H%1").arg(k));
    f.setText(b.nameAndSpecification, QString("货品%1").arg(k));
    // Lines 6 to 10 are taken by their unit price: line 6 has no quantity.
    if (k < 6) f.setText(b.qty, "2");
    f.setText(b.price, "1.5");
  }
  EXPECT_EQ(f.text("Text99"), "15");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command20");
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"是否确认打印？"});

  const print::RecordingPrinter& job = jobs_.last();
  const std::vector<QString> texts = job.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "货品6"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "1"), 2);
  // The number's own offset key; the lower copy 7980 twips below the upper one.
  std::vector<double> numberYs;
  for (const print::PrintOp& op : job.ops) {
    if (op.kind == print::PrintOp::Text && op.text == "1") {
      EXPECT_FLOAT_EQ(op.x, 9057);
      numberYs.push_back(op.y);
    }
  }
  ASSERT_EQ(numberYs.size(), 2u);
  EXPECT_FLOAT_EQ(numberYs[1] - numberYs[0], 7980);

  auto db = db::Database::open(data::kPreprintDb);
  EXPECT_EQ(db->scalar("select count(*) from shdmx").toInt(), 6);
  EXPECT_EQ(db->scalar("select group_concat(hh) from shdmx").toString(), "H1,H2,H3,H4,H5,H6");
  EXPECT_EQ(db->scalar("select count(*) from sqlite_master where name = 'kcb'").toInt(), 0);
  EXPECT_EQ(f.text("Text42"), "2");
  EXPECT_EQ(f.text(lines[5].hh), "");
}

// A note number is one the program counts exactly, checked before anything prints: a typed one
// past 15 digits or beyond a double is refused with what to type, and stays typed; a number taken
// with no countable free number after it is refused at the print, never searched for without end;
// no number is proposed after one past counting, and the clerk is told to type one.
TEST_F(TenLineNote, ANumberPastExactCountingIsRefusedBeforeAnythingPrints) {
  TenLine& f = ui::form<TenLine>();
  f.show();
  const notes::LineBoxes b = notes::halfPageLines()[0];
  auto db = db::Database::open(data::kPreprintDb);
  const auto print = [&](const QString& number) {
    f.setText("Text42", number);
    f.setText(b.hh, "H1");
    f.setText(b.qty, "2");
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command20");
  };
  for (const QString& typed : {QString("1e999"), QString("1000000000000000"), QString("2026121500000001"),
                               QString(400, QLatin1Char('8'))}) {
    SCOPED_TRACE(typed.left(40).toStdString());
    print(typed);
    EXPECT_EQ(prompts_.messages(),
              (std::vector<QString>{"是否确认打印？",
                                    QString("单号%1太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。").arg(typed)}));
    EXPECT_EQ(f.text("Text42"), typed);
    EXPECT_EQ(f.text(b.hh), "H1");
    EXPECT_EQ(f.focusedName(), "Text42");
  }
  EXPECT_TRUE(jobs_.empty());
  EXPECT_EQ(db->scalar("select count(*) from shdmx").toInt(), 0);

  // 5 saved, then a note under a number past counting (the last row): 5 is taken, and no free
  // number can be counted after the last.
  db->exec("insert into shdmx (shdxtbh) values ('5'), ('1000000000000000')");
  print("5");
  EXPECT_EQ(prompts_.messages(),
            (std::vector<QString>{"是否确认打印？", "十行单没有打印，库存没有改变。\n单号5已被别的单据用了，它后面的单号超出了15位，"
                                                  "程序无法准确计数，没有空着的单号可用。"}));
  EXPECT_EQ(f.text("Text42"), "5");
  EXPECT_TRUE(jobs_.empty());
  EXPECT_EQ(db->scalar("select count(*) from shdmx").toInt(), 2);
  f.unload();

  prompts_.clear();
  TenLine& g = ui::form<TenLine>();
  g.show();
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{"上一张十行单的单号1000000000000000已到15位或超出了15位，程序只能准确计数15位以内的单号，"
                                 "给不出下一个单号。请在单号框里输入15位以内的单号。"});
  EXPECT_EQ(g.text("Text42"), "");
}

// A saved note reads nothing after its commit: the note rows are read again only when their
// current record is next copied, and then the last number is the note just saved.
TEST_F(TenLineNote, ASavedNoteReadsTheNoteRowsAgainOnlyWhenTheyAreNextCopied) {
  testing_support::StatementTrace trace;  // before the form opens its connections
  TenLine& f = ui::form<TenLine>();
  f.show();
  const notes::LineBoxes b = notes::halfPageLines()[0];
  f.setText(b.hh, "H1");
  f.setText(b.qty, "2");
  trace.clear();
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command20");
  ASSERT_FALSE(trace.statements.isEmpty());
  EXPECT_EQ(trace.statements.last().toStdString(), "COMMIT");
  f.setText("Text2", "");
  f.LoadCurrentRecords();
  EXPECT_EQ(f.text("Text2"), "1");
}

// The printer has the note before anything is said: when the end of the print is told (where its
// PDF in place of a printer is), the note's rows are saved and the form shows the next number, so
// that the program ending while that message is up leaves the books as the paper. A save that
// fails after the print says the printed note is void, and where its file is.
TEST_F(TenLineNote, TheNoteIsSavedBeforeTheEndOfItsPrintIsTold) {
  struct SeeingPrompts : ui::ScriptedPrompts {
    std::function<void(const QString&)> seen;
    ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                       ui::Answer defaultButton) override {
      if (seen) seen(text);
      return ScriptedPrompts::message(text, title, icon, buttons, defaultButton);
    }
  } prompts;
  jobs_.writeInPlaceOfPrinter(platform::appFile("prints/note.pdf"));
  TenLine& f = ui::form<TenLine>();
  f.show();
  const notes::LineBoxes b = notes::halfPageLines()[0];
  auto db = db::Database::open(data::kPreprintDb);
  QStringList whenTold;  // the rows saved and the number shown when the file was told
  prompts.seen = [&](const QString& text) {
    if (text.contains("已保存为文件")) {
      whenTold << db->scalar("select count(*) from shdmx").toString() << f.text("Text42");
    }
  };
  f.setText(b.hh, "H1");
  f.setText(b.qty, "2");
  prompts.answer(ui::Answer::Yes);
  click(f, "Command20");
  ASSERT_EQ(prompts.messages().size(), 2u);
  EXPECT_EQ(prompts.messages()[1],
            "系统中没有打印机，打印内容已保存为文件：\n" + QDir::toNativeSeparators(platform::appFile("prints/note.pdf")));
  EXPECT_EQ(whenTold, QStringList({"1", "2"}));

  // The rows refused: the print went well, the save did not.
  db->exec("create trigger refuse before insert on shdmx begin select raise(abort, 'refused'); end");
  whenTold.clear();
  prompts.clear();
  f.setText(b.hh, "H2");
  f.setText(b.qty, "3");
  prompts.answer(ui::Answer::Yes);
  click(f, "Command20");
  ASSERT_EQ(prompts.messages().size(), 2u);
  EXPECT_TRUE(prompts.messages()[1].startsWith("十行单已打印，但没有保存成功")) << prompts.messages()[1].toStdString();
  EXPECT_TRUE(prompts.messages()[1].endsWith("打印内容已保存为文件：\n" +
                                             QDir::toNativeSeparators(platform::appFile("prints/note.pdf"))))
      << prompts.messages()[1].toStdString();
  EXPECT_EQ(f.text("Text42"), "2");
  EXPECT_EQ(f.text(b.hh), "H2");
}

// What became of the job at the printer (here: the printer stopped it) is asked only once the
// note is saved, since that answer is waited for, and is told with the note kept; after a save
// that failed it is told without saying the note is kept.
TEST_F(TenLineNote, WhatBecameOfThePrintIsAskedOnceTheNoteIsSaved) {
  struct StoppedPrinter : print::RecordingPrinter {
    std::function<void()> asked;
    QString jobFate() const override {
      if (asked) asked();
      return QStringLiteral("打印机 P 已停止：打印内容在它的队列中等待，打印机恢复后会打印出来。");
    }
  };
  TenLine& f = ui::form<TenLine>();
  f.show();
  const notes::LineBoxes b = notes::halfPageLines()[0];
  auto db = db::Database::open(data::kPreprintDb);
  QStringList whenAsked;  // the rows saved and the number shown when the job's fate was asked
  jobs_.alsoPrintOn([&](const QString&) {
    auto printer = std::make_unique<StoppedPrinter>();
    printer->asked = [&] {
      whenAsked << db->scalar("select count(*) from shdmx").toString() << f.text("Text42");
    };
    return printer;
  });
  f.setText(b.hh, "H1");
  f.setText(b.qty, "2");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command20");
  ASSERT_EQ(prompts_.messages().size(), 2u);
  EXPECT_EQ(prompts_.messages()[1],
            "打印机 P 已停止：打印内容在它的队列中等待，打印机恢复后会打印出来。十行单已保存。");
  EXPECT_EQ(whenAsked, QStringList({"1", "2"}));

  db->exec("create trigger refuse before insert on shdmx begin select raise(abort, 'refused'); end");
  prompts_.clear();
  f.setText(b.hh, "H2");
  f.setText(b.qty, "3");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command20");
  ASSERT_EQ(prompts_.messages().size(), 2u);
  const QString told = prompts_.messages()[1];
  EXPECT_TRUE(told.startsWith("十行单已打印，但没有保存成功")) << told.toStdString();
  EXPECT_TRUE(told.contains("打印机 P 已停止")) << told.toStdString();
  EXPECT_FALSE(told.contains("十行单已保存")) << told.toStdString();
  EXPECT_EQ(f.text(b.hh), "H2");
  jobs_.alsoPrintOn(nullptr);
}

}  // namespace
