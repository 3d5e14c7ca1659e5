// A delivery note printed on the system's default printer, then printed again by the stock-out
// note reprint: with the PDF print queue that ./test sets up, each job comes out as a PDF whose
// text holds the note's customer, items and amount in capitals. Skipped where there is no such
// queue (LEDGER_PDF_OUT unset).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <memory>

#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "notes/reprint/stock_reprints.h"
#include "platform/appfolder.h"
#include "platform/ini/inifile.h"
#include "platform/print/qtprinter.h"
#include "support/paper_queues.h"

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

// Every item of a note stands at its base plus the print offsets, counted from the corner of the
// printable area on the paper that comes out: in the A4 PDF written when the system has no
// printer (from the paper's corner), and through each queue on its own default paper (A4 all
// printable, Letter, a continuous form of 241 × 140 mm), never scaled to another paper. Each job
// prints on the real printer and on a recording one alike, so the test knows where every item was
// meant to go. (LEDGER_KEEP_PDF names a folder that receives the PDFs, for looking at.)
TEST_F(Stjyx2PdfTest, EveryItemOfANoteLandsAtItsPlaceOnThePaperOfThePrinter) {
  using namespace testing_support;
  constexpr double kTolerance = 0.05 * kPointsPerMm;
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "gs4text35", "114"));  // 2 mm right
  ASSERT_TRUE(ini::write("tjyx8.ini", "MyApp", "gs4text39", "57"));   // 1 mm lower
  const QString title = QStringLiteral("位置送货单");
  // The note printed on the recording printer and on the destination's; its operations.
  auto printNote = [&](const print::Destination& destination) {
    const AlsoPrinting also(jobs_, title, destination);
    // Another customer than the test above, whose queued PDFs it finds by 青山建材.
    notes::Stjyx2& f = fillNote("星河");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    f.unload();
    return lastJob().ops;
  };
  {
    SCOPED_TRACE("file in place of a printer");
    const std::vector<print::PrintOp> ops = printNote(print::destinationFor(QString()));
    ASSERT_GT(ops.size(), 20u);
    const QStringList written = QDir(platform::appFile("prints")).entryList({"*.pdf"});
    ASSERT_EQ(written.size(), 1);
    const QString pdf = QDir(platform::appFile("prints")).filePath(written.first());
    keepPdf(pdf, "note-file");
    const PdfMarks marks = pdfMarks(pdf, 1);
    ASSERT_TRUE(marks.read) << pdf.toStdString();
    EXPECT_NEAR(marks.page.width(), 595.28, 0.5);  // A4
    EXPECT_NEAR(marks.page.height(), 841.89, 0.5);
    const QStringList wrong = misplaced(ops, marks, kTolerance);
    EXPECT_TRUE(wrong.isEmpty()) << pdf.toStdString() << "\n" << wrong.join("\n").toStdString();
  }

  const std::vector<PaperQueue> queues = paperQueues();
  if (queues.empty()) GTEST_SKIP() << "no print queues (./test sets them up): only the file was measured";
  for (const PaperQueue& q : queues) {
    SCOPED_TRACE(q.name.toStdString());
    const QStringList before = paperFilesIn(q);
    const std::vector<print::PrintOp> ops = printNote(print::destinationFor(q.queue));
    ASSERT_GT(ops.size(), 20u);
    const QString pdf = waitForPaper(q, before, title);
    ASSERT_FALSE(pdf.isEmpty()) << "no file of the note came out of " << q.queue.toStdString();
    keepPdf(pdf, "note-" + q.queue);
    const OnPaper on = measureOnPaper(q, pdf, ops, kTolerance);
    tellLargestDeviation("送货单二", q, on);
    ASSERT_EQ(on.sheets.size(), 1u) << pdf.toStdString();
    EXPECT_NEAR(on.sheets[0].width(), q.paper.width(), 0.01);
    EXPECT_NEAR(on.sheets[0].height(), q.paper.height(), 0.01);
    EXPECT_GT(on.placed.checked, 20);
    EXPECT_TRUE(on.placed.wrong.isEmpty())
        << pdf.toStdString() << "\n" << on.placed.wrong.join("\n").toStdString();
  }
}

// On a 24-pin dot-matrix printer (CUPS's own sample driver, 18 points unprintable at every edge)
// with 241 × 140 mm forms, the note's last row lies below the printable area: said once as the
// note prints, naming the row's items, by how much, and the 上下 of 整体调整 that brings them in
// (the note is saved all the same). Set to that on the settings tab, the next note fits and
// nothing is said; both notes come out of the queue.
TEST_F(Stjyx2PdfTest, ANoteBeyondThePrintableAreaIsToldWithTheOffsetThatBringsItIn) {
  const QString queue = qEnvironmentVariable("LEDGER_EPSON24_QUEUE");
  if (queue.isEmpty()) GTEST_SKIP() << "no 24-pin printer queue (./test sets one up where CUPS has the driver)";
  const QDir out(QDir(qEnvironmentVariable("LEDGER_PDF_OUT")).filePath(queue));
  // The title names this process: the same test on the other platform prints on the same queue
  // at the same time, and its jobs are not this one's.
  const QString title = QStringLiteral("超出送货单%1").arg(QCoreApplication::applicationPid());
  const testing_support::AlsoPrinting also(jobs_, title, print::destinationFor(queue));
  auto print = [&] {
    notes::Stjyx2& f = fillNote("星河");
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    std::vector<QString> said = prompts_.messages();
    EXPECT_EQ(said.front(), "是否确认打印？");
    said.erase(said.begin());
    return said;
  };
  const std::vector<QString> said = print();
  ASSERT_EQ(said.size(), 1u);
  const QString& told = said[0];
  // The signature row lies wholly below the printable area: none of it prints.
  EXPECT_TRUE(told.startsWith("打印内容超出了纸张的可打印范围（228.3 × 127.3 毫米）：\n超出下边 "))
      << told.toStdString();
  EXPECT_TRUE(told.section('\n', 1, 1).contains(" 毫米，没有打印出来：")) << told.toStdString();
  for (const char* item : {"“客户签名.盖章：”", "“制单人签名.盖章：”"}) {
    EXPECT_TRUE(told.section('\n', 1, 1).contains(item)) << item << " in\n" << told.toStdString();
  }
  const QRegularExpressionMatch by = QRegularExpression("超出下边 ([0-9.]+) 毫米").match(told);
  const QRegularExpressionMatch offset =
      QRegularExpression("\n把整体调整的“上下”改为 (-[0-9.]+)（现在是 0），它们就都能打印在纸上。送货单已保存。$")
          .match(told);
  ASSERT_TRUE(by.hasMatch() && offset.hasMatch()) << told.toStdString();
  // The row stands 128.8 mm below the top of 127.3 mm: its glyphs' lowest ink some 5 mm below.
  EXPECT_GT(by.captured(1).toDouble(), 4.5);
  EXPECT_LT(by.captured(1).toDouble(), 6);
  // Moved up that far and 3.5 mm more, of the room the note leaves above it.
  const double up = -offset.captured(1).toDouble() * 57 / (1440 / 25.4);
  EXPECT_GE(up, by.captured(1).toDouble());
  EXPECT_LE(up, by.captured(1).toDouble() + 3.6);
  EXPECT_EQ(stockOf("A01"), "88");

  // 整体调整 上下 set to that, as the user does on the settings tab.
  notes::Stjyx2& f = ui::form<notes::Stjyx2>();
  click(f, "Command10");
  f.setText("Text34", offset.captured(1));
  click(f, "Command11");
  EXPECT_EQ(print(), std::vector<QString>{});
  EXPECT_EQ(stockOf("A01"), "76");
  // What the driver sends the printer (ESC/P), one file a job.
  QElapsedTimer waited;
  waited.start();
  while (out.entryList({title + "-job_*"}, QDir::Files).size() < 2 && waited.elapsed() < 90000) QThread::msleep(200);
  EXPECT_EQ(out.entryList({title + "-job_*"}, QDir::Files).size(), 2) << "jobs out of " << queue.toStdString();
}

// The PDF written in place of a printer onto a disk that cannot hold it (a small tmpfs as the
// application folder's prints/, full or with a few kilobytes left): the print fails and says why,
// and nothing is saved: no stock lowered, no note rows, the note's number not used, no file
// left in prints/. Then, with room again, the same note prints and is saved under that number.
TEST_F(Stjyx2PdfTest, APdfTheDiskCannotHoldFailsThePrintAndSavesNothing) {
  const QString prints = platform::appFile("prints");
  ASSERT_TRUE(QDir().mkpath(prints));
  auto run = [](const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
               ? QString()
               : QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
  };
  if (const QString refused = run("mount", {"-t", "tmpfs", "-o", "size=64k", "ledger-full-disk", prints});
      !refused.isEmpty()) {
    GTEST_SKIP() << "mounting a tmpfs was refused (the test needs to run as root): "
                 << refused.toStdString();
  }
  struct Unmount {
    QString at;
    ~Unmount() { QProcess::execute("umount", {at}); }
  } unmount{prints};
  jobs_.alsoPrintOn([](const QString& name) {
    return std::make_unique<print::QtPrinter>(name, print::destinationFor(QString()));
  });
  const QString filler = prints + "/filler";
  const struct {
    const char* what;
    qint64 left;  // bytes the disk has left
  } cases[] = {{"a full disk", 0}, {"4 KB left", 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {  // The disk filled up, less what is left.
      QFile fill(filler);
      ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Truncate));
      const QByteArray block(4096, 'x');
      while (fill.write(block) == block.size() && fill.flush()) {
      }
      fill.close();
      ASSERT_TRUE(fill.resize(std::max<qint64>(0, QFileInfo(filler).size() - c.left)));
    }
    const Snapshot before = snapshot();
    notes::Stjyx2& f = fillNote("青山");
    const QString number = f.text("Text42");
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    const std::vector<QString> said = prompts_.messages();
    ASSERT_EQ(said.size(), 2u) << said.back().toStdString();
    EXPECT_TRUE(said[1].startsWith("打印没有完成，送货单没有保存，库存没有改变。")) << said[1].toStdString();
    EXPECT_TRUE(said[1].contains("磁盘空间不足")) << said[1].toStdString();
    EXPECT_FALSE(said[1].contains("已保存为文件")) << said[1].toStdString();
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(f.text("Text42"), number);  // the number is still the next one
    EXPECT_EQ(f.text("Text9"), "12");      // the note stays on the form
    EXPECT_EQ(QDir(prints).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
    f.unload();
  }
  // With room again, the same note under the same number.
  ASSERT_TRUE(QFile::remove(filler));
  notes::Stjyx2& f = fillNote("青山");
  const QString number = f.text("Text42");
  prompts_.clear();
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  ASSERT_EQ(prompts_.messages().size(), 2u) << prompts_.messages().back().toStdString();
  EXPECT_TRUE(prompts_.messages()[1].contains("已保存为文件")) << prompts_.messages()[1].toStdString();
  EXPECT_EQ(scalar("select count(*) from ckb where shdxtbh = ?", {number}), "2");
  EXPECT_EQ(QDir(prints).entryList({"*.pdf"}, QDir::Files).size(), 1);
  f.unload();
  jobs_.alsoPrintOn(nullptr);
}

}  // namespace
