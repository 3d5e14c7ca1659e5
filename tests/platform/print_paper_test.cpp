// The paper a job is laid out and printed on, as the queue's printer description has the paper
// the desktop chose: by its key, by a size name, or as a size of the user's own where the printer
// takes one (scripts/custom-size.ppd, scripts/form-241x140.ppd).
#include <QFile>
#include <QMarginsF>
#include <QRectF>

#include "platform/print/cupsjob.h"
#include "support/test_support.h"

namespace {

QByteArray description(const QString& name) {
  QFile f(QStringLiteral(LEDGER_TESTS_DIR "/../scripts/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr double kMm = 72 / 25.4;

TEST(PrintPaperTest, ThePaperChosenIsTheDescriptionsOrASizeOfOnesOwn) {
  const QByteArray custom = description("custom-size.ppd"), form = description("form-241x140.ppd");
  ASSERT_FALSE(custom.isEmpty());
  ASSERT_FALSE(form.isEmpty());
  // The hardware margins of the printer of any size: 5 mm left, 4 mm top, 6 mm right, 3 mm bottom.
  const QRectF ownArea(14.17, 11.34, 241 * kMm - 14.17 - 17.01, 140 * kMm - 11.34 - 8.5);
  struct Case {
    const char* ppd;
    QString chosen;
    QString pageSize, media;
    QSizeF points;
    QRectF printable;
    QString unusable;  // the paper chosen that the printer cannot take
  } cases[] = {
      {"custom", "", "Letter", "Letter", {612, 792}, {18, 18, 576, 756}, ""},
      {"custom", "A4", "A4", "A4", {595, 842}, {18, 18, 559, 806}, ""},
      {"custom", "a4,tray-1", "A4", "A4", {595, 842}, {18, 18, 559, 806}, ""},
      // A tray or a kind of paper chooses no paper: the printer's default, nothing to say.
      {"custom", "tray-1,plain,A4", "A4", "A4", {595, 842}, {18, 18, 559, 806}, ""},
      {"custom", "tray-1", "Letter", "Letter", {612, 792}, {18, 18, 576, 756}, ""},
      {"form", "plain", "Form241x140", "Form241x140", {683.15, 396.85}, {14.17, 11.34, 651.97, 377.01}, ""},
      {"custom", "iso_a4_210x297mm", "A4", "A4", {595, 842}, {18, 18, 559, 806}, ""},
      {"custom", "Custom.241x140mm", "Custom.683.15x396.85", "", {241 * kMm, 140 * kMm}, ownArea, ""},
      {"custom", "custom_241x140mm_241x140mm", "Custom.683.15x396.85", "", {241 * kMm, 140 * kMm}, ownArea, ""},
      {"custom", "Custom.683.15x396.85", "Custom.683.15x396.85", "", {683.15, 396.85}, {}, ""},
      {"custom", "Custom.10x5in", "Custom.720.00x360.00", "", {720, 360}, {}, ""},
      // A paper the printer does not have and cannot take: its default.
      {"custom", "Custom.2000x100", "Letter", "Letter", {612, 792}, {18, 18, 576, 756}, "Custom.2000x100"},
      {"custom", "na_legal_8.5x14in", "Custom.612.00x1008.00", "", {612, 1008}, {}, ""},
      {"form", "", "Form241x140", "Form241x140", {683.15, 396.85}, {14.17, 11.34, 651.97, 377.01}, ""},
      {"form", "Custom.241x140mm", "Form241x140", "Form241x140", {683.15, 396.85}, {14.17, 11.34, 651.97, 377.01}, ""},
      {"form", "Legal", "Form241x140", "Form241x140", {683.15, 396.85}, {14.17, 11.34, 651.97, 377.01}, "Legal"},
      {"form", "Custom.200x100mm", "Form241x140", "Form241x140", {683.15, 396.85}, {14.17, 11.34, 651.97, 377.01},
       "Custom.200x100mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ppd) + " " + c.chosen.toStdString());
    const print::QueuePaper p = print::paperInDescription(QString(c.ppd) == "form" ? form : custom, c.chosen);
    EXPECT_EQ(p.pageSize, c.pageSize);
    EXPECT_EQ(p.media, c.media);
    EXPECT_NEAR(p.points.width(), c.points.width(), 0.01);
    EXPECT_NEAR(p.points.height(), c.points.height(), 0.01);
    const QRectF area = c.printable.isNull() ? QRectF(14.17, 11.34, c.points.width() - 31.18,
                                                      c.points.height() - 19.84)
                                             : c.printable;
    EXPECT_NEAR(p.printable.left(), area.left(), 0.01);
    EXPECT_NEAR(p.printable.top(), area.top(), 0.01);
    EXPECT_NEAR(p.printable.width(), area.width(), 0.01);
    EXPECT_NEAR(p.printable.height(), area.height(), 0.01);
    EXPECT_EQ(p.unusable, c.unusable);
  }
  EXPECT_TRUE(print::paperInDescription(QByteArray(), "A4").points.isEmpty());
}

// The queue's own default paper (its description's *DefaultPageSize, as the system's printer
// settings write it) is that paper whatever its kind, a size of one's own in any unit among them;
// one the printer cannot take gives way to the printer's default paper, and says so.
TEST(PrintPaperTest, TheQueuesOwnDefaultIsItsPaperWhateverItsKind) {
  const QByteArray custom = description("custom-size.ppd");
  ASSERT_TRUE(custom.contains("*DefaultPageSize: Letter\n"));
  struct Case {
    const char* byDefault;  // the description's *DefaultPageSize
    QString chosen;         // the user's options' (empty: none)
    QString pageSize;
    QSizeF points;
    QString unusable;
  } cases[] = {
      {"Custom.241x140mm", "", "Custom.683.15x396.85", {241 * kMm, 140 * kMm}, ""},
      {"Custom.9.5x5.5in", "", "Custom.684.00x396.00", {684, 396}, ""},
      {"Custom.683x397", "", "Custom.683.00x397.00", {683, 397}, ""},
      {"Custom.24.1x14cm", "", "Custom.683.15x396.85", {241 * kMm, 140 * kMm}, ""},
      {"Custom.0.241x0.14m", "", "Custom.683.15x396.85", {241 * kMm, 140 * kMm}, ""},
      {"Custom.0.75x0.5ft", "", "Custom.648.00x432.00", {648, 432}, ""},
      // The user's own choice comes first.
      {"Custom.241x140mm", "A4", "A4", {595, 842}, ""},
      {"Custom.241x140mm", "Custom.9.5x5.5in", "Custom.684.00x396.00", {684, 396}, ""},
      // Beyond what the printer takes: the description's default paper otherwise (its page region).
      {"Custom.400x140mm", "", "Letter", {612, 792}, "Custom.400x140mm"},
      {"Custom.241x140mm", "Custom.400x140mm", "Custom.683.15x396.85", {241 * kMm, 140 * kMm}, "Custom.400x140mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.byDefault) + " " + c.chosen.toStdString());
    QByteArray ppd = custom;
    ppd.replace("*DefaultPageSize: Letter\n", QByteArray("*DefaultPageSize: ") + c.byDefault + "\n");
    const print::QueuePaper p = print::paperInDescription(ppd, c.chosen);
    EXPECT_EQ(p.pageSize, c.pageSize);
    EXPECT_NEAR(p.points.width(), c.points.width(), 0.01);
    EXPECT_NEAR(p.points.height(), c.points.height(), 0.01);
    // A size of one's own is printable within the hardware margins, a paper of the description
    // within its imageable area.
    const QMarginsF margins = p.pageSize.startsWith("Custom.") ? QMarginsF(14.17, 11.34, 17.01, 8.5)
                                                               : QMarginsF(18, 18, 18, 18);
    const QRectF area = QRectF(QPointF(0, 0), c.points).marginsRemoved(margins);
    EXPECT_NEAR(p.printable.left(), area.left(), 0.01);
    EXPECT_NEAR(p.printable.top(), area.top(), 0.01);
    EXPECT_NEAR(p.printable.width(), area.width(), 0.01);
    EXPECT_NEAR(p.printable.height(), area.height(), 0.01);
    EXPECT_EQ(p.unusable, c.unusable);
  }
}

}  // namespace
