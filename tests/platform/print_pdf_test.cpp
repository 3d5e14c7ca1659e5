// The real printer writing PDF files: the fallback when the system has no printer, forced PDF
// output, and how failures are reported.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/appfolder.h"
#include "platform/print/qtprinter.h"
#include "support/test_support.h"

namespace {

using print::Destination;
using print::QtPrinter;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pageCount(const QByteArray& pdf) {
  int n = 0;
  auto it = QRegularExpression("/Type\\s*/Page(?!s)").globalMatch(QString::fromLatin1(pdf));
  for (; it.hasNext(); it.next()) ++n;
  return n;
}

// pdftotext output, or a null string when poppler's tools are not installed.
QString pdfToText(const QString& path, const QStringList& options = {}) {
  const QString tool = QStandardPaths::findExecutable("pdftotext");
  if (tool.isEmpty()) return QString();
  QProcess p;
  p.start(tool, options + QStringList{path, "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintPdfTest : public testing_support::AppFolderTest {};

TEST_F(PrintPdfTest, WithoutAPrinterTheJobBecomesAPdfInPrints) {
  const Destination dest = print::destinationFor(QString());
  EXPECT_TRUE(dest.isPdf());
  EXPECT_EQ(dest.pdfFolder, platform::appFile("prints"));

  QString path;
  {
    QtPrinter p("送货单", dest);
    p.setFontSize(20);
    p.printAt(1701, 1701, "T");
    p.printAt(5001, 2001, "T");  // 165 points right, 15 points lower
    p.setFontSize(12);
    p.printAt(2835, 2835, "青禾云杉账本 测试页 No. 123.45");
    p.line(399, 3819, 10830, 3819);
    p.newPage();
    p.print("第二页");
    p.newPage();  // a page asked for and never drawn on takes no sheet
    EXPECT_TRUE(p.endDoc());
    EXPECT_FALSE(p.failed()) << p.lastError().toStdString();
    path = p.pdfPath();
  }
  const QFileInfo info(path);
  EXPECT_EQ(info.absolutePath(), QDir(folder()).filePath("prints"));
  EXPECT_TRUE(info.fileName().endsWith("-送货单.pdf")) << info.fileName().toStdString();
  const QByteArray pdf = readAll(path);
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  EXPECT_EQ(pageCount(pdf), 2);

  const QString text = pdfToText(path);
  if (text.isNull()) GTEST_SKIP() << "pdftotext not installed: text and positions not checked";
  EXPECT_TRUE(text.contains("青禾云杉账本 测试页 No. 123.45")) << text.toStdString();
  EXPECT_TRUE(text.contains("第二页")) << text.toStdString();

  // Twips count from the top-left corner of the printable area: 1701 twips are 85.05 points.
  // The text's cell starts there: the box that pdftotext reports starts within a fraction of the
  // font size from it, and moves exactly with the position.
  QPrinter reference(QPrinter::HighResolution);
  reference.setOutputFormat(QPrinter::PdfFormat);
  const QRectF area = reference.pageLayout().paintRect(QPageLayout::Point);
  const QString boxes = pdfToText(path, {"-bbox", "-f", "1", "-l", "1"});
  QList<QPointF> t;
  const QRegularExpression word(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>T<)re");
  for (auto it = word.globalMatch(boxes); it.hasNext();) {
    const auto m = it.next();
    t.append(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()));
  }
  ASSERT_EQ(t.size(), 2) << boxes.toStdString();
  EXPECT_NEAR(t[0].x(), area.left() + 85.05, 1.0);
  EXPECT_NEAR(t[0].y(), area.top() + 85.05, 0.3 * 20);
  EXPECT_NEAR(t[1].x() - t[0].x(), 165, 0.1);
  EXPECT_NEAR(t[1].y() - t[0].y(), 15, 0.1);
}

TEST_F(PrintPdfTest, ForcedPdfOutputAndFileNames) {
  const QString out = QDir(folder()).filePath("out");
  ASSERT_TRUE(QDir().mkpath(out));
  struct Case {
    QString value;
    QString pdfFile, pdfFolder;
  } cases[] = {
      {out, "", out},
      {folder() + "/later/", "", folder() + "/later/"},
      {folder() + "/shot.pdf", folder() + "/shot.pdf", ""},
  };
  for (const Case& c : cases) {
    qputenv(print::kPrintToPdfVariable, c.value.toUtf8());
    const Destination d = print::defaultDestination();
    EXPECT_TRUE(d.queue.isEmpty()) << c.value.toStdString();
    EXPECT_EQ(d.pdfFile, c.pdfFile);
    EXPECT_EQ(d.pdfFolder, c.pdfFolder);
  }
  qunsetenv(print::kPrintToPdfVariable);
  EXPECT_EQ(print::destinationFor("LedgerPDF").queue, "LedgerPDF");

  // Characters that cannot stand in a file name are replaced; a taken name gets a number.
  const QString first = print::uniquePdfPath(out, "a/b:c*?\"<>|d 送货单");
  EXPECT_TRUE(QFileInfo(first).fileName().endsWith("-a_b_c______d 送货单.pdf"))
      << first.toStdString();
  QFile(first).open(QIODevice::WriteOnly);
  const QString second = print::uniquePdfPath(out, "a/b:c*?\"<>|d 送货单");
  EXPECT_NE(second, first);
  EXPECT_FALSE(QFileInfo::exists(second));
}

TEST_F(PrintPdfTest, FailuresAreReportedNotSwallowed) {
  QFile plain(file("plain.txt"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();

  {  // The PDF cannot be written.
    Destination d;
    d.pdfFile = file("plain.txt/x.pdf");
    QtPrinter p("job", d);
    p.print("x");
    EXPECT_TRUE(p.failed());
    EXPECT_FALSE(p.lastError().isEmpty());
    EXPECT_FALSE(p.endDoc());
  }
  {  // The printer does not exist.
    Destination d;
    d.queue = "no-such-printer-here";
    QtPrinter p("job", d);
    p.line(0, 0, 100, 100);
    EXPECT_TRUE(p.failed());
    EXPECT_TRUE(p.lastError().contains("no-such-printer-here")) << p.lastError().toStdString();
    EXPECT_FALSE(p.endDoc());
  }
  {  // Drawing after the end of the document.
    Destination d;
    d.pdfFile = file("one.pdf");
    QtPrinter p("job", d);
    p.print("x");
    EXPECT_TRUE(p.endDoc());
    p.print("late");
    EXPECT_TRUE(p.failed());
  }
  {  // A job that drew nothing hands nothing over and writes no file.
    QtPrinter p("job", print::destinationFor(QString()));
    EXPECT_TRUE(p.endDoc());
    EXPECT_FALSE(p.failed());
    EXPECT_FALSE(QFileInfo::exists(platform::appFile("prints")));
  }
}

TEST_F(PrintPdfTest, AJobLeftOpenIsEndedWhenThePrinterGoes) {
  Destination d;
  d.pdfFile = file("open.pdf");
  {
    QtPrinter p("job", d);
    p.print("x");
  }
  EXPECT_TRUE(readAll(file("open.pdf")).trimmed().endsWith("%%EOF"));
}

}  // namespace
