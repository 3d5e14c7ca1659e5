// A delivery note printed on the system's default printer, then printed again by the stock-out
// note reprint: with the PDF print queue that ./test sets up, each job comes out as a PDF whose
// text holds the note's customer, items and amount in capitals. Skipped where there is no such
// queue (LEDGER_PDF_OUT unset).
#include <QDir>
#include <QPrinterInfo>

#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "notes/reprint/stock_reprints.h"
#include "platform/appfolder.h"
#include "platform/ini/inifile.h"
#include "platform/print/qtprinter.h"
#include "support/pdf_marks.h"
#include "support/pdf_queue.h"

using namespace note_testing;

namespace {

class Stjyx2PdfTest : public NoteFormTest {
 protected:
  // The form shown with a note of two lines for the customer found by `customer` filled in,
  // ready to print.
  notes::Stjyx2& fillNote(const QString& customer) {
    notes::Stjyx2& f = ui::form<notes::Stjyx2>();
    f.show();
    f.setText("Text29", customer);
    click(f, "Command5");
    pickInto(f, "Command1", "A01");
    f.setText("Text9", "12");
    pickInto(f, "Command3", "012");
    f.setText("Text16", "1");
    click(f, "Option3");
    return f;
  }
};

TEST_F(Stjyx2PdfTest, ANotePrintedAndReprintedOnTheDefaultPrinterComesOutAsPdfs) {
  const QStringList folders = testing_support::pdfQueueFolders();
  if (folders.isEmpty()) GTEST_SKIP() << "no PDF print queue (./test sets one up)";
  QStringList seen = testing_support::pdfsIn(folders);
  print::setPrinterFactory(nullptr);
  qunsetenv("LEDGER_PRINT_TO_PDF");

  notes::Stjyx2& f = fillNote("青山");
  const QString number = f.text("Text49");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  ASSERT_EQ(prompts_.messages().size(), 1u) << prompts_.lastMessage().text.toStdString();
  EXPECT_EQ(stockOf("A01"), "88");

  // The queue writes the PDF a little later; other tests print into the same folder, so the
  // note's file is the next new one that holds its customer. (The text of letters spaced apart,
  // as the titles are, comes out mixed with its neighbours.)
  auto awaitPdf = [&] {
    const testing_support::ArrivedPdf pdf = testing_support::waitForPdf(seen, "青山建材");
    if (!pdf.file.isEmpty()) seen << pdf.file;
    return pdf.text;
  };
  const QString text = awaitPdf();
  ASSERT_FALSE(text.isEmpty()) << "no PDF of the note arrived in "
                               << folders.join(", ").toStdString();
  for (const char* wanted :
       {"青山建材", "螺丝", "扳手", "肆拾壹元整", "青禾商贸", "制单人签名.盖章：张三"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " in " << text.toStdString();
  }

  // The same note found and printed again by the stock-out note reprint.
  f.unload();
  notes::Ckdcd& reprint = shown<notes::Ckdcd>();
  reprint.setText("Text29", number);
  click(reprint, "Command8");
  prompts_.answer(ui::Answer::Yes);
  click(reprint, "Command14");
  ASSERT_EQ(prompts_.messages().size(), 2u) << prompts_.lastMessage().text.toStdString();
  const QString again = awaitPdf();
  ASSERT_FALSE(again.isEmpty()) << "no PDF of the reprint arrived";
  for (const char* wanted : {"出", "库", "螺丝", "扳手", "肆拾壹元整", "青禾商贸",
                             "客户签名.盖章：", "制单人签名.盖章：张三"}) {
    EXPECT_TRUE(again.contains(QString::fromUtf8(wanted)))
        << wanted << " in " << again.toStdString();
  }
}

// Every item of a note stands at its base plus the print offsets, counted from the paper's
// corner: in the PDF written when the system has no printer, and in what the PDF queue puts out
// (its driver can print the whole sheet, so its printable area starts at the paper's corner). Each
// job prints on the real printer and on a recording one alike, so the test knows where every
// item was meant to go. (LEDGER_KEEP_PDF names a folder that receives both PDFs, for looking at.)
TEST_F(Stjyx2PdfTest, EveryItemOfANoteLandsAtItsPlaceCountedFromThePapersCorner) {
  constexpr double kTolerance = 0.05 / 25.4 * 72;  // 0.05 mm in points
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "gs4text35", "114"));  // 2 mm right
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "gs4text39", "57"));   // 1 mm lower
  const QString queue = testing_support::pdfQueueFolders().isEmpty()
                            ? QString()
                            : QPrinterInfo::defaultPrinterName();
  const QString title = QStringLiteral("位置送货单");
  struct Case {
    const char* name;
    bool throughQueue;
  } cases[] = {{"file in place of a printer", false}, {"PDF queue", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.throughQueue && queue.isEmpty()) {
      GTEST_SKIP() << "no PDF print queue (./test sets one up): only the file was measured";
    }
    const print::Destination destination = print::destinationFor(c.throughQueue ? queue : QString());
    const QStringList seen = testing_support::pdfsIn(testing_support::pdfQueueFolders());
    jobs_.alsoPrintOn([&destination, &title](const QString&) {
      return std::make_unique<print::QtPrinter>(title, destination);
    });
    // Another customer than the test above, whose queued PDFs it finds by 青山建材.
    notes::Stjyx2& f = fillNote("星河");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    jobs_.alsoPrintOn(nullptr);
    f.unload();
    const std::vector<print::PrintOp>& ops = lastJob().ops;
    ASSERT_GT(ops.size(), 20u);

    QString pdf;
    if (!c.throughQueue) {
      const QStringList written = QDir(platform::appFile("prints")).entryList({"*.pdf"});
      ASSERT_EQ(written.size(), 1);
      pdf = QDir(platform::appFile("prints")).filePath(written.first());
    } else {
      pdf = testing_support::waitForJob(seen, title);
      ASSERT_FALSE(pdf.isEmpty()) << "no PDF of the note arrived from the queue";
    }
    // The queue may still be writing the file when it appears.
    testing_support::PdfMarks marks;
    for (const QDeadlineTimer deadline(30 * 1000); !deadline.hasExpired() && !marks.read;) {
      marks = testing_support::pdfMarks(pdf, 1);
      if (!marks.read) QThread::msleep(200);
    }
    ASSERT_TRUE(marks.read) << pdf.toStdString();
    if (const QString keep = qEnvironmentVariable("LEDGER_KEEP_PDF"); !keep.isEmpty()) {
      QFile::copy(pdf, keep + (c.throughQueue ? "/note-queued.pdf" : "/note-file.pdf"));
    }
    const QStringList wrong = testing_support::misplaced(ops, marks, kTolerance);
    EXPECT_TRUE(wrong.isEmpty()) << pdf.toStdString() << "\n" << wrong.join("\n").toStdString();
  }
}

}  // namespace
