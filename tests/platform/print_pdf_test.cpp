// The real printer writing PDF files: the fallback when the system has no printer, forced PDF
// output, and how failures are reported.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <atomic>
#include <map>

#include "platform/appfolder.h"
#include "platform/filesteps.h"
#include "platform/print/pdfpaper.h"
#include "platform/print/qtprinter.h"
#include "support/pdf_marks.h"
#include "support/test_support.h"

// The disk as a test sets it, for every flush of the test program (this fsync is found before the
// system's): while `gFoldersFailToSync` is set, a folder's flush fails with EIO; while
// `gIdenticalFileAt` names a file, the flush of a new file written beside it fails with EIO, and
// that file then holds the very bytes of the new one (a file of that name the writer did not
// make, which it must leave).
namespace {
std::atomic<bool> gFoldersFailToSync{false};
QString gIdenticalFileAt;
}  // namespace
extern "C" int fsync(int fd) {
  static const auto system = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  if (::fstat(fd, &st) != 0) return system(fd);
  if (gFoldersFailToSync && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  const QString at = gIdenticalFileAt;
  const QString beingWritten = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
  if (S_ISREG(st.st_mode) && !at.isEmpty() && beingWritten != at &&
      beingWritten.startsWith(QFileInfo(at).absolutePath() + '/')) {
    QByteArray bytes(qsizetype(st.st_size), '\0');
    if (::pread(fd, bytes.data(), size_t(bytes.size()), 0) != st.st_size) return -1;
    QFile older(at);
    if (!older.open(QIODevice::WriteOnly) || older.write(bytes) != bytes.size()) return -1;
    older.close();
    gIdenticalFileAt.clear();
    errno = EIO;
    return -1;
  }
  return system(fd);
}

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
  // The file is named to whoever asked, before it is there (a record of the print then knows
  // where to look for it after a kill).
  QString noted;
  bool thereWhenNoted = true;
  {
    QtPrinter p("送货单", dest);
    p.noteFileWith([&](const QString& file) {
      noted = file;
      thereWhenNoted = QFileInfo::exists(file);
    });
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
    // The forms tell the user where this file went.
    EXPECT_EQ(p.fileInPlaceOfPrinter(), path);
  }
  EXPECT_EQ(noted, path);
  EXPECT_FALSE(thereWhenNoted);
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

  // Twips count from the top-left corner of the printable area, which in a file written in place
  // of a printer is the paper's corner: 1701 twips are 85.05 points. A text's cell starts there,
  // so its first glyph starts at x and stands on the baseline 0.88 em lower.
  const testing_support::PdfMarks marks = testing_support::pdfMarks(path, 1);
  ASSERT_TRUE(marks.read);
  std::vector<print::PrintOp> placed(2);
  placed[0].kind = placed[1].kind = print::PrintOp::Text;
  placed[0].text = placed[1].text = "T";
  placed[0].fontSize = placed[1].fontSize = 20;
  placed[0].x = placed[0].y = 1701;
  placed[1].x = 5001;
  placed[1].y = 2001;
  placed.push_back({.kind = print::PrintOp::Line, .x = 399, .y = 3819, .x2 = 10830, .y2 = 3819,
                    .text = QString()});
  const QStringList wrong = testing_support::misplaced(placed, marks, 0.05 / 25.4 * 72);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
}

// A page given the exact size of a paper that is no whole number of points keeps its top-left
// corner, so everything on it stays where it was from that corner; the file stays readable. A
// page already of that size is left as it is.
TEST_F(PrintPdfTest, APageTakesThePapersExactSizeFromItsTopLeftCorner) {
  Destination d;
  d.pdfFile = file("page.pdf");
  {
    QtPrinter p("job", d);
    p.line(1440, 1440, 2880, 1440);  // 72 points in and down, an inch long
    p.newPage();
    p.line(0, 0, 1440, 2880);
    ASSERT_TRUE(p.endDoc());
  }
  const QSizeF form(683.15, 396.85);  // 241 x 140 mm
  ASSERT_TRUE(print::setPdfPaperSize(file("page.pdf"), form));
  const std::pair<int, print::PrintOp> drawn[] = {{1, {print::PrintOp::Line, 1440, 1440, 2880, 1440, 0, false, {}}},
                                                  {2, {print::PrintOp::Line, 0, 0, 1440, 2880, 0, false, {}}}};
  for (const auto& [page, op] : drawn) {
    const testing_support::PdfMarks marks = testing_support::pdfMarks(file("page.pdf"), page);
    ASSERT_TRUE(marks.read);
    EXPECT_NEAR(marks.page.width(), form.width(), 0.001);
    EXPECT_NEAR(marks.page.height(), form.height(), 0.001);
    const QStringList wrong = testing_support::misplaced({op}, marks, 0.001);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
  }
  const QByteArray before = readAll(file("page.pdf"));
  ASSERT_TRUE(print::setPdfPaperSize(file("page.pdf"), form));
  EXPECT_EQ(readAll(file("page.pdf")), before);
  EXPECT_FALSE(print::setPdfPaperSize(file("missing.pdf"), form));
}

// A PDF laid out as a PDF writer lays it out: catalog, page tree (with `treeEntries`), one page
// a dictionary of `pages` (its box entries as given), a content stream each (`content`), a
// classic cross-reference table, and the trailer (with `trailerEntries`).
QByteArray pdfOfPages(const std::vector<QByteArray>& pages, const QByteArray& treeEntries = {},
                      const QByteArray& trailerEntries = {}, const QByteArray& content = {}) {
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> places;
  auto object = [&](const QByteArray& body) {
    places.push_back(pdf.size());
    pdf += QByteArray::number(places.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<<\n/Type /Catalog\n/Pages 2 0 R\n>>");
  QByteArray kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += QByteArray::number(3 + 2 * i) + " 0 R ";
  object("<<\n/Type /Pages\n/Kids [" + kids + "]\n/Count " + QByteArray::number(pages.size()) +
         "\n" + treeEntries + ">>");
  for (size_t i = 0; i < pages.size(); ++i) {
    object("<<\n/Type /Page\n/Parent 2 0 R\n/Contents " + QByteArray::number(4 + 2 * i) +
           " 0 R\n" + pages[i] + "\n>>");
    object("<<\n/Length " + QByteArray::number(content.size()) + "\n>>\nstream\n" + content +
           "\nendstream");
  }
  const qsizetype table = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(places.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype place : places) pdf += QByteArray::number(place).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<<\n/Size " + QByteArray::number(places.size() + 1) + "\n/Root 1 0 R\n" +
         trailerEntries + ">>\nstartxref\n" + QByteArray::number(table) + " \n%%EOF\n";
  return pdf;
}

// What is wrong with the file's cross-reference table: every object in use must begin where the
// table says, and the table where startxref says.
QStringList crossReferenceFaults(const QByteArray& pdf) {
  QStringList faults;
  const QRegularExpression end(R"(startxref\s+(\d+)\s+%%EOF\s*$)");
  const QRegularExpressionMatch m = end.match(QString::fromLatin1(pdf));
  if (!m.hasMatch()) return {"no startxref"};
  const qsizetype table = m.captured(1).toLongLong();
  if (pdf.mid(table, 4) != "xref") return {"startxref does not point at the table"};
  const QRegularExpression entry(R"((\d{10}) (\d{5}) n)");
  const QString tableText = QString::fromLatin1(pdf.mid(table, pdf.indexOf("trailer", table) - table));
  int number = 0;
  for (const QString& line : tableText.split('\n').mid(3)) {
    ++number;
    const QRegularExpressionMatch e = entry.match(line);
    if (!e.hasMatch()) continue;
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    if (pdf.mid(e.captured(1).toLongLong(), head.size()) != head) faults << "object " + QString::number(number);
  }
  return faults;
}

// The boxes of each page as poppler reads them ("MediaBox" → {x1, y1, x2, y2}).
std::vector<std::map<QString, QRectF>> popplerBoxes(const QString& path) {
  QProcess p;
  p.start("pdfinfo", {"-box", "-f", "1", "-l", "99", path});
  p.waitForFinished(30000);
  std::vector<std::map<QString, QRectF>> pages;
  const QRegularExpression box(R"(Page\s+(\d+)\s+(\w+Box):\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))");
  for (auto it = box.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const size_t page = m.captured(1).toUInt();
    if (pages.size() < page) pages.resize(page);
    pages[page - 1][m.captured(2)] = QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                           QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
  }
  return pages;
}

// Every page box in every form Qt versions write (whole numbers, real numbers, the boxes besides
// the media box, any spacing, a box the pages inherit from their tree) takes the paper's exact
// size from its own top-left corner, longer numbers moving the rest of the file with its table;
// a page whose size cannot be set leaves the file as it was and says so.
TEST_F(PrintPdfTest, EveryPageBoxOfEveryFormTakesThePapersExactSize) {
  const QSizeF form(683.15, 263.62);  // 241 x 93 mm
  const QByteArray allBoxes =
      "/MediaBox [0 0 683 264]\n/CropBox [0 0 683 264]\n/BleedBox [0 0 683 264]\n"
      "/TrimBox [0 0 683 264]\n/ArtBox [0 0 683 264]";
  const struct {
    const char* form;
    std::vector<QByteArray> pages;
    QByteArray tree, trailer, content;
    bool sets;  // every page then has the paper's size
    const char* boxes;  // the boxes each page has afterwards
  } cases[] = {
      {"whole points", {"/MediaBox [0 0 683 264]"}, {}, {}, {}, true, "MediaBox"},
      {"real points, six places", {"/MediaBox [0 0 683.000000 264.000000]"}, {}, {}, {}, true, "MediaBox"},
      {"real points, fewer places", {"/MediaBox [0 0 683.2 264.0]"}, {}, {}, {}, true, "MediaBox"},
      {"every box", {allBoxes, allBoxes}, {}, {}, {}, true, "MediaBox CropBox BleedBox TrimBox ArtBox"},
      {"no spaces", {"/MediaBox[0 0 683 264]/CropBox[0 0 683.0 264.0]"}, {}, {}, {}, true, "MediaBox CropBox"},
      {"lines and tabs", {"/MediaBox\n[\n0\t0\r\n683 264 ]"}, {}, {}, {}, true, "MediaBox"},
      {"a corner away from 0", {"/MediaBox [-10 20 673 284]"}, {}, {}, {}, true, "MediaBox"},
      {"inherited from the page tree", {"", ""}, "/MediaBox [0 0 683 264]\n", {}, {}, true, "MediaBox"},
      {"a box's name inside a page's drawing", {"/MediaBox [0 0 683 264]"}, {}, {},
       "(/MediaBox [0 0 1]) Tj", true, "MediaBox"},
      {"no box", {"/Rotate 0"}, {}, {}, {}, false, ""},
      {"three numbers", {"/MediaBox [0 0 683]"}, {}, {}, {}, false, ""},
      {"a box by reference", {"/MediaBox 9 0 R"}, {}, {}, {}, false, ""},
      {"one page of two without a box", {"/MediaBox [0 0 683 264]", ""}, {}, {}, {}, false, ""},
      {"an updated file whose table moves", {"/MediaBox [0 0 683 264]"}, {}, "/Prev 9\n", {}, false, ""},
  };
  const bool poppler = !QStandardPaths::findExecutable("pdfinfo").isEmpty();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const QByteArray original = pdfOfPages(c.pages, c.tree, c.trailer, c.content);
    ASSERT_TRUE(crossReferenceFaults(original).isEmpty()) << original.toStdString();
    QByteArray pdf = original;
    bool changed = false;
    EXPECT_EQ(print::setPdfPaperSize(pdf, form, &changed), c.sets);
    if (!c.sets) {
      EXPECT_EQ(pdf, original);
      EXPECT_FALSE(changed);
      continue;
    }
    EXPECT_TRUE(changed);
    const QStringList faults = crossReferenceFaults(pdf);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(", ").toStdString() << "\n" << pdf.toStdString();
    // Set again: nothing left to change.
    QByteArray again = pdf;
    EXPECT_TRUE(print::setPdfPaperSize(again, form, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(again, pdf);
    if (!poppler) continue;
    QFile out(file("boxes.pdf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(pdf);
    out.close();
    const std::vector<std::map<QString, QRectF>> pages = popplerBoxes(file("boxes.pdf"));
    ASSERT_EQ(pages.size(), c.pages.size());
    const bool away = QByteArray(c.form).startsWith("a corner");
    const double left = away ? -10 : 0, top = away ? 284 : 264;
    for (const auto& boxes : pages) {
      for (const QString& name : QString(c.boxes).split(' ')) {
        ASSERT_TRUE(boxes.count(name)) << name.toStdString();
        const QRectF b = boxes.at(name);
        EXPECT_NEAR(b.left(), left, 0.006) << name.toStdString();
        EXPECT_NEAR(b.bottom(), top, 0.006) << name.toStdString();  // y2: the top edge kept
        EXPECT_NEAR(b.width(), form.width(), 0.006) << name.toStdString();
        EXPECT_NEAR(b.height(), form.height(), 0.006) << name.toStdString();
      }
    }
  }
  QByteArray pdf = pdfOfPages({"/MediaBox [0 0 683 264]"});
  EXPECT_FALSE(print::setPdfPaperSize(pdf, QSizeF(0, 264)));  // no paper
}

// A PDF counts as whole only as it was written: its end ("%%EOF", white space after it allowed)
// and its cross-reference table found, every object in use where the table says. Cut short
// anywhere, or missing a piece, it is not.
TEST_F(PrintPdfTest, APdfIsWholeOnlyAsItWasWritten) {
  Destination d;
  d.pdfFile = file("whole.pdf");
  {
    QtPrinter p("job", d);
    p.printAt(1000, 1000, "青禾 No. 1");
    p.newPage();
    p.printAt(1000, 1000, "第二页");
    ASSERT_TRUE(p.endDoc()) << p.lastError().toStdString();
  }
  const QByteArray pdf = readAll(file("whole.pdf"));
  ASSERT_GT(pdf.size(), 2000);
  const qsizetype table = pdf.lastIndexOf("\nxref");
  ASSERT_GT(table, 0);
  QByteArray movedTable = pdf;  // the table's place after "startxref" one digit off
  qsizetype digit = pdf.lastIndexOf("startxref");
  while (digit < pdf.size() && !(pdf[digit] >= '0' && pdf[digit] <= '9')) ++digit;
  ASSERT_LT(digit, pdf.size());
  movedTable[digit] = movedTable[digit] == '9' ? '8' : '9';
  const struct {
    const char* what;
    QByteArray bytes;
    bool whole;
  } cases[] = {
      {"as written", pdf, true},
      {"lines after its end", pdf + "\r\n\n", true},
      {"a synthetic file of one page", pdfOfPages({"/MediaBox [0 0 683 264]"}), true},
      {"empty", QByteArray(), false},
      {"cut before its end", pdf.left(pdf.lastIndexOf("%%EOF")), false},
      {"cut in its end", pdf.left(pdf.lastIndexOf("%%EOF") + 3), false},
      {"cut in the table", pdf.left(table + 40), false},
      {"cut halfway", pdf.left(pdf.size() / 2), false},
      {"cut after its header", pdf.left(16), false},
      {"a block missing from the middle", pdf.left(pdf.size() / 3) + pdf.mid(pdf.size() / 3 + 512), false},
      {"its table's place wrong", movedTable, false},
      {"not a PDF", QByteArray("hello\n%%EOF\n"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(print::isWholePdf(c.bytes), c.whole) << c.what;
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

// After a job the form says its own closing text and, when the job became a file in place of a
// printer, why and where that file is; a file that was asked for is no news.
TEST_F(PrintPdfTest, TheEndOfAPrintSaysWhereAFileInPlaceOfAPrinterWent) {
  const QString where = "系统中没有打印机，打印内容已保存为文件：\n";
  const QString saved = folder() + "/prints/a.pdf";
  const QString down = "打印服务没有运行或连接不上";
  const struct {
    QString own, written, why, said;
  } cases[] = {
      {"", "", "", ""},
      {"打印结束，按确定后退出", "", down, "打印结束，按确定后退出"},
      {"", saved, "", where + QDir::toNativeSeparators(saved)},
      {"打印结束，按确定后退出", saved, "",
       "打印结束，按确定后退出\n" + where + QDir::toNativeSeparators(saved)},
      {"", saved, down, down + "，打印内容已保存为文件：\n" + QDir::toNativeSeparators(saved)},
  };
  for (const auto& c : cases) {
    print::RecordingPrinter p;
    p.writtenFile = c.written;
    if (!c.why.isEmpty()) p.writtenBecause = c.why;
    p.print("x");
    ASSERT_TRUE(p.endDoc());
    EXPECT_EQ(print::endOfPrintText(p, c.own), c.said) << c.own.toStdString();
  }

  Destination asked;
  asked.pdfFile = file("asked.pdf");
  QtPrinter p("job", asked);
  p.print("x");
  ASSERT_TRUE(p.endDoc());
  EXPECT_EQ(p.fileInPlaceOfPrinter(), "");
}

// A job that went on the printer's default paper in place of the one chosen says so, with what
// the form keeps after it, or after what became of the job when there is that to tell.
TEST_F(PrintPdfTest, TheEndOfAPrintNamesThePaperItWentOnInPlaceOfTheOneChosen) {
  struct OnOtherPaper : print::RecordingPrinter {
    QString paper, fate;
    QString paperInPlaceOfChosen() const override { return paper; }
    QString jobFate() const override { return fate; }
  };
  const QString paper = "打印机 P 不能使用设定的纸张 400 × 140 毫米，打印内容打印在了它的默认纸张 Letter（215.9 × 279.4 毫米）上。";
  const QString stopped = "打印机 P 已停止：打印内容在它的队列中等待，打印机恢复后会打印出来。";
  const struct {
    QString own, paper, fate, said;
  } cases[] = {
      {"", paper, "", paper + "已保存。"},
      {"打印结束", paper, "", "打印结束\n" + paper + "已保存。"},
      {"", paper, stopped, paper + "\n" + stopped + "已保存。"},
      {"", "", stopped, stopped + "已保存。"},
  };
  for (const auto& c : cases) {
    OnOtherPaper p;
    p.paper = c.paper;
    p.fate = c.fate;
    p.print("x");
    ASSERT_TRUE(p.endDoc());
    EXPECT_EQ(print::endOfPrintText(p, c.own, "已保存。"), c.said) << c.said.toStdString();
  }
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

// A print whose file fails is taken back only where it is the print's own: a failure before the
// file took its name leaves a file that was there under that name, even one of the very same
// bytes; a file put in place whose folder the disk did not confirm goes, and the message says it
// was written and then removed. Both are told.
TEST_F(PrintPdfTest, AFailedPrintRemovesOnlyItsOwnFile) {
  const QString path = file("note.pdf");
  const auto printed = [&] {
    Destination d;
    d.pdfFile = path;
    QtPrinter p("job", d);
    p.print("x");
    EXPECT_FALSE(p.endDoc());
    return p.lastError();
  };
  gIdenticalFileAt = path;
  const QString notWritten = printed();
  gIdenticalFileAt.clear();
  EXPECT_EQ(notWritten, "无法写入打印文件：" + QDir::toNativeSeparators(path) + "\n磁盘读写出错");
  EXPECT_TRUE(readAll(path).startsWith("%PDF"));

  ASSERT_TRUE(QFile::remove(path));
  gFoldersFailToSync = true;
  const QString notConfirmed = printed();
  gFoldersFailToSync = false;
  EXPECT_EQ(notConfirmed, "打印文件 " + QDir::toNativeSeparators(path) +
                              " 已写好，但磁盘没有确认已保存（磁盘读写出错），这次打印没有完成，已把这个文件删除");
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The folder prints/ a print makes is on the disk before a file goes into it: made, then its
// parent written through. Where the disk does not confirm that, nothing is printed into it, and
// the message says the folder is made but may not stay.
TEST_F(PrintPdfTest, ThePrintsFolderIsOnTheDiskBeforeAPrintGoesIntoIt) {
  const QString app = QFileInfo(platform::appFolder()).canonicalFilePath(), prints = app + "/prints";
  const auto printed = [] {
    QtPrinter p("job", print::destinationFor({print::DefaultQueue::NoPrinter, {}, {}}));
    p.print("x");
    p.endDoc();
    return p.lastError();
  };
  gFoldersFailToSync = true;
  const QString unconfirmed = printed();
  gFoldersFailToSync = false;
  EXPECT_EQ(unconfirmed, "文件夹 " + QDir::toNativeSeparators(prints) +
                             " 已新建，但磁盘没有确认已写好（磁盘读写出错），断电后它可能会不见，没有打印");
  EXPECT_EQ(QDir(prints).entryList(QDir::Files | QDir::Hidden), QStringList());
  ASSERT_TRUE(QDir(prints).removeRecursively());

  QStringList steps;
  platform::setStepHookForTesting([&](const QString& step) { steps << step; });
  EXPECT_EQ(printed(), "");
  platform::setStepHookForTesting({});
  EXPECT_EQ(steps, QStringList({"make folder " + prints, "sync folder " + app}));
  EXPECT_EQ(QDir(prints).entryList(QDir::Files).size(), 1);
}

// Where a job goes for what the print system found as the default printer: its queue; a file in
// prints/ that says why when there is no printer or no print service; nowhere, with the reason as
// the job's failure, when there are printers but none is the default, or the service took the
// connection and stopped answering.
TEST_F(PrintPdfTest, TheDefaultPrinterFoundDecidesWhereAJobGoes) {
  using print::DefaultQueue;
  const QString prints = platform::appFile("prints");
  const struct {
    DefaultQueue found;
    QString queue, pdfFolder, why, refused;
  } cases[] = {
      {{DefaultQueue::Found, "shop/copy", {}}, "shop/copy", "", "", ""},
      {{DefaultQueue::NoPrinter, {}, {}}, "", prints, "系统中没有打印机", ""},
      {{DefaultQueue::Unreachable, {}, "打印服务没有运行或连接不上"}, "", prints, "打印服务没有运行或连接不上", ""},
      {{DefaultQueue::NotChosen, {}, "没有选定默认打印机"}, "", "", "", "没有选定默认打印机"},
      {{DefaultQueue::NotAnswering, {}, "打印服务没有应答"}, "", "", "", "打印服务没有应答，打印内容没有送出"},
  };
  for (const auto& c : cases) {
    const Destination d = print::destinationFor(c.found);
    EXPECT_EQ(d.queue, c.queue);
    EXPECT_EQ(d.pdfFolder, c.pdfFolder);
    EXPECT_EQ(d.inPlaceOfPrinter, c.why);
    EXPECT_EQ(d.refused, c.refused);
  }
  QtPrinter p("job", print::destinationFor(cases[3].found));
  p.print("x");
  EXPECT_TRUE(p.failed());
  EXPECT_EQ(p.lastError(), "没有选定默认打印机");
  EXPECT_FALSE(p.endDoc());
  EXPECT_FALSE(QFileInfo::exists(prints));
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
