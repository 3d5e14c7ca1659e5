/*
 * Drives a RecordingPrinter as a print job would be driven and reads back the list of operations
 * it kept, so no real printer is needed. The first test follows the pen position, font size and
 * boldness through one whole document; the second covers a start that fails, an end that fails,
 * and drawing after the end. The last one installs a printer factory, takes a job from it, and
 * removes it again.
 */
#include <memory>

#include "platform/print/printer.h"
#include "platform/print/qtprinter.h"
#include "support/test_support.h"

namespace {

using print::PrintOp;
using print::RecordingPrinter;

TEST(PrintRecordingTest, RecordsEachOperationWithPositionSizeAndBold) {
  RecordingPrinter p;
  EXPECT_EQ(p.fontSize(), 9);
  p.setFontSize(20);
  p.printAt(1786.5, 1787, "T");
  // print() went to the start of the next line: x 0, y one line (1.2 × 20 points) lower.
  EXPECT_EQ(p.currentX(), 0);
  // Positions run at 20 units to the point: a 20-point line is 24 points high, which is 480 units.
  EXPECT_DOUBLE_EQ(p.currentY(), 1787 + 480);
  p.setBold(true);
  p.setFontSize(12);
  p.print("下一行");
  p.line(399, 3819, 10830, 3819);
  // The pen is moved off 0 first, so that the zero after newPage() shows a real reset.
  p.setCurrentX(500);
  p.newPage();
  EXPECT_EQ(p.currentX(), 0);
  EXPECT_EQ(p.currentY(), 0);
  EXPECT_TRUE(p.endDoc());
  EXPECT_FALSE(p.failed());

  // Two texts, a line, a page break and the end make five; the setters add no operation of their
  // own. Each text keeps the font in force when it was drawn, so ops[0] stays at 20 points after
  // the change to 12.
  ASSERT_EQ(p.ops.size(), 5u);
  EXPECT_EQ(p.ops[0].kind, PrintOp::Text);
  EXPECT_EQ(p.ops[0].x, 1786.5);
  EXPECT_EQ(p.ops[0].y, 1787);
  EXPECT_EQ(p.ops[0].fontSize, 20);
  EXPECT_FALSE(p.ops[0].bold);
  EXPECT_EQ(p.ops[1].x, 0);
  EXPECT_DOUBLE_EQ(p.ops[1].y, 1787 + 480);
  EXPECT_EQ(p.ops[1].fontSize, 12);
  EXPECT_TRUE(p.ops[1].bold);
  EXPECT_EQ(p.ops[2].kind, PrintOp::Line);
  EXPECT_EQ(p.ops[2].x, 399);
  EXPECT_EQ(p.ops[2].y, 3819);
  EXPECT_EQ(p.ops[2].x2, 10830);
  EXPECT_EQ(p.ops[2].y2, 3819);
  EXPECT_EQ(p.ops[3].kind, PrintOp::NewPage);
  EXPECT_EQ(p.ops[4].kind, PrintOp::EndDoc);
  EXPECT_EQ(p.texts(), (std::vector<QString>{"T", "下一行"}));
}

TEST(PrintRecordingTest, FailuresAreReported) {
  {
    RecordingPrinter p;
    p.failOnEndDoc = true;
    p.print("x");
    EXPECT_FALSE(p.endDoc());
    EXPECT_TRUE(p.failed());
    EXPECT_FALSE(p.lastError().isEmpty());
    EXPECT_EQ(p.ops.back().kind, PrintOp::EndDoc);
  }
  {
    RecordingPrinter p;
    p.failOnStart = true;
    p.print("x");
    EXPECT_TRUE(p.failed());
    EXPECT_FALSE(p.endDoc());
    EXPECT_TRUE(p.ops.empty());
    EXPECT_FALSE(p.lastError().isEmpty());
  }
  {
    // A job is one document: drawing after its end is a fault, not a silent second document.
    RecordingPrinter p;
    p.print("x");
    EXPECT_TRUE(p.endDoc());
    p.print("late");
    EXPECT_TRUE(p.failed());
    EXPECT_EQ(p.texts(), std::vector<QString>{"x"});
  }
}

TEST(PrintRecordingTest, NewJobUsesTheInstalledFactoryUntilItIsRemoved) {
  RecordingPrinter* last = nullptr;
  QString lastName;
  // The lambda holds references to this test's locals, so the factory has to be removed before
  // they go out of scope.
  print::setPrinterFactory([&](const QString& jobName) {
    lastName = jobName;
    auto p = std::make_unique<RecordingPrinter>();
    last = p.get();
    return p;
  });
  auto job = print::newJob("送货单");
  EXPECT_EQ(job.get(), last);
  EXPECT_EQ(lastName, "送货单");

  print::setPrinterFactory(nullptr);
  auto real = print::newJob("送货单");
  EXPECT_NE(dynamic_cast<print::QtPrinter*>(real.get()), nullptr);
}

}  // namespace
