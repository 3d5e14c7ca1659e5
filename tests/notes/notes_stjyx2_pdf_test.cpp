// A delivery note printed on the system's default printer, then printed again by the stock-out
// note reprint: with the PDF print queue that ./test sets up, each job comes out as a PDF whose
// text holds the note's customer, items and amount in capitals. Skipped where there is no such
// queue (LEDGER_PDF_OUT unset).
#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "notes/reprint/stock_reprints.h"
#include "support/pdf_queue.h"

using namespace note_testing;

namespace {

class Stjyx2PdfTest : public NoteFormTest {};

TEST_F(Stjyx2PdfTest, ANotePrintedAndReprintedOnTheDefaultPrinterComesOutAsPdfs) {
  const QStringList folders = testing_support::pdfQueueFolders();
  if (folders.isEmpty()) GTEST_SKIP() << "no PDF print queue (./test sets one up)";
  QStringList seen = testing_support::pdfsIn(folders);
  print::setPrinterFactory(nullptr);
  qunsetenv("LEDGER_PRINT_TO_PDF");

  notes::Stjyx2& f = ui::form<notes::Stjyx2>();
  f.show();
  f.setText("Text29", "青山");
  click(f, "Command5");
  pickInto(f, "Command1", "A01");
  f.setText("Text9", "12");
  pickInto(f, "Command3", "012");
  f.setText("Text16", "1");
  click(f, "Option3");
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

}  // namespace
