#include "platform/print/qtprinter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/appfolder.h"
#include "platform/filesteps.h"
#include "platform/filewrite.h"
#include "platform/print/cupsjob.h"
#include "platform/print/pdfpaper.h"
#include "platform/print/pdftextmap.h"

namespace print {
namespace {

const char kFontFamily[] = "Noto Serif CJK SC";
constexpr double kTwipsPerInch = 1440;
constexpr double kLineWidthTwips = 10;
constexpr double kDefaultFontSize = 9;
// A character's cell is its em square. The ideographs of Noto CJK fill the square from 0.88 em
// above the baseline to 0.12 em below it (the font's ideographic em box), so a text whose cell
// starts at y stands on the baseline y + 0.88 em, where a classic Chinese font would put it.
constexpr double kCellAscentEm = 0.88;
constexpr int kMaxJobNameInFileName = 80;
constexpr double kPdfDpi = 1200;  // what Qt's printers draw a PDF at in high resolution
const QString kCreator = QStringLiteral("青禾云杉账本");
// How long a job handed over is followed: a printer that fails it at once (its driver or its
// connection broken) has stopped within this, and the user is told.
constexpr int kFollowForMs = 4000;

QString fileNamePart(const QString& jobName) {
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
  QString part;
  for (const QChar c : jobName.left(kMaxJobNameInFileName)) {
    part += (c.unicode() < 0x20 || forbidden.contains(c)) ? QChar(u'_') : c;
  }
  return part.trimmed();
}

}  // namespace

QString uniquePdfPath(const QString& folder, const QString& jobName) {
  QString base = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  const QString part = fileNamePart(jobName);
  if (!part.isEmpty()) base += QLatin1Char('-') + part;
  const QDir dir(folder);
  QString path = dir.filePath(base + QStringLiteral(".pdf"));
  for (int n = 2; QFileInfo::exists(path); ++n) {
    path = dir.filePath(QStringLiteral("%1-%2.pdf").arg(base).arg(n));
  }
  return path;
}

Destination destinationFor(const DefaultQueue& found) {
  Destination d;
  switch (found.kind) {
    case DefaultQueue::Found:
      d.queue = found.queue;
      break;
    case DefaultQueue::NotChosen:
      d.refused = found.why;
      break;
    case DefaultQueue::NotAnswering:
      d.refused = QStringLiteral("%1，打印内容没有送出").arg(found.why);
      break;
    case DefaultQueue::NoPrinter:
    case DefaultQueue::Unreachable:
      d.pdfFolder = platform::appFile(QString::fromLatin1(platform::kPrintsFolder));
      d.inPlaceOfPrinter =
          found.kind == DefaultQueue::NoPrinter ? QStringLiteral("系统中没有打印机") : found.why;
      break;
  }
  return d;
}

Destination destinationFor(const QString& defaultQueue) {
  return destinationFor(defaultQueue.isEmpty() ? DefaultQueue{DefaultQueue::NoPrinter, {}, {}}
                                               : DefaultQueue{DefaultQueue::Found, defaultQueue, {}});
}

Destination defaultDestination() {
  const QString forced = qEnvironmentVariable(kPrintToPdfVariable);
  if (!forced.isEmpty()) {
    Destination d;
    if (forced.endsWith(QLatin1Char('/')) || QFileInfo(forced).isDir()) {
      d.pdfFolder = forced;
    } else {
      d.pdfFile = forced;
    }
    return d;
  }
  auto service = std::make_shared<PrintService>();
  Destination d = destinationFor(service->defaultQueue());
  if (!d.queue.isEmpty()) d.service = std::move(service);
  return d;
}

QtPrinter::QtPrinter(const QString& jobName, Destination destination)
    : jobName_(jobName), dest_(std::move(destination)) {}

QtPrinter::~QtPrinter() {
  if (started_ && !ended_) finish(false);
}

void QtPrinter::fail(const QString& message) {
  failed_ = true;
  error_ = message;
}

double QtPrinter::toDevice(double twips) const {
  return twips * scale() * dpi_ / kTwipsPerInch;
}

QPointF QtPrinter::toDevice(double x, double y) const {
  const double perPoint = dpi_ / 72.0;
  return QPointF(area_.left() * perPoint + toDevice(x), area_.top() * perPoint + toDevice(y));
}

double QtPrinter::scale() const {
  if (extentWidth_ <= 0 || extentHeight_ <= 0) return 1;
  const QSizeF area = printableArea();
  if (area.isEmpty()) return 1;
  return std::min({1.0, area.width() / extentWidth_, area.height() / extentHeight_});
}

QSizeF QtPrinter::printableArea() const {
  if (!setUp()) return {};
  return area_.size() * 20;  // 20 twips a point
}

PrintService& QtPrinter::service() const {
  if (!dest_.service) const_cast<Destination&>(dest_).service = std::make_shared<PrintService>();
  return *dest_.service;
}

bool QtPrinter::setUp() const {
  if (dpi_ > 0) return true;
  if (!setUpError_.isEmpty()) return false;
  if (dest_.isPdf()) {
    // A file in place of a printer: an A4 sheet, all of it printable, its corner the origin.
    area_ = QRectF(QPointF(0, 0), QSizeF(QPageSize(QPageSize::A4).sizePoints()));
    dpi_ = kPdfDpi;
    return true;
  }
  // The queue's paper as the desktop chose it (the user's options, else the queue's default),
  // and as margins only what the printer cannot print (its imageable area); the page is drawn
  // from the paper's corner, the printable area's corner placed by this program, to the fraction
  // of a point. Asked of the print service itself: Qt's printers would ask it again over
  // libcups's own connection, which waits a minute for each answer of a service that hangs.
  const PrintService::Setup setup = service().queueSetup(dest_.queue);
  if (!setup.found) {
    setUpError_ = service().notAnswering() ? QStringLiteral("%1，打印内容没有送出").arg(printServiceNotAnswering())
                                           : QStringLiteral("找不到打印机：%1").arg(dest_.queue);
    return false;
  }
  paper_ = setup.paper;
  if (paper_.points.isEmpty()) {
    paper_.points = QPageSize(QPageSize::A4).size(QPageSize::Point);
    paper_.printable = QRectF(QPointF(0, 0), paper_.points);
  }
  area_ = paper_.printable;
  dpi_ = kPdfDpi;
  return true;
}
void QtPrinter::setPageExtent(double widthTwips, double heightTwips) {
  extentWidth_ = widthTwips;
  extentHeight_ = heightTwips;
}

bool QtPrinter::ready() {
  if (!startDocument()) return false;
  if (pagePending_) {
    pagePending_ = false;
    if (!pdf_->newPage()) {
      fail(QStringLiteral("无法开始新的一页"));
      return false;
    }
  }
  return true;
}

bool QtPrinter::startDocument() {
  if (failed_) return false;
  if (ended_) {
    fail(QStringLiteral("打印文档已结束，不能再打印"));
    return false;
  }
  if (started_) return true;
  started_ = true;

  if (!dest_.refused.isEmpty()) {
    fail(dest_.refused);
    return false;
  }
  if (!setUp()) {
    fail(setUpError_);
    return false;
  }
  if (dest_.isPdf()) {
    pdfPath_ = dest_.pdfFile.isEmpty() ? uniquePdfPath(dest_.pdfFolder, jobName_) : dest_.pdfFile;
    const QString folder = QFileInfo(pdfPath_).absolutePath();
    // On the disk before a file in it is called written: each folder made is written into its
    // parent.
    if (const platform::FolderMade made = platform::makeFolder(folder); made.failed != platform::FolderMade::Failed::Nothing) {
      fail(made.there() ? QStringLiteral("%1，没有打印").arg(made.text())
                        : QStringLiteral("无法创建打印文件夹：%1\n%2").arg(QDir::toNativeSeparators(folder), made.text()));
      return false;
    }
  } else {
    spool_.setFileTemplate(QDir::temp().filePath(QStringLiteral("ledger-print-XXXXXX.pdf")));
    if (!spool_.open()) {
      fail(QStringLiteral("无法创建打印临时文件"));
      return false;
    }
    spool_.close();
  }
  // Pages of the paper's size, drawn from its corner (no margins); the paper's exact size is
  // set on the finished file (finishPdf), as Qt writes whole points. The PDF in place of a
  // printer is drawn in memory, and written to its file only whole, at the end (writePdfFile).
  if (dest_.isPdf()) {
    pdfBytes_.open(QIODevice::WriteOnly);
    pdf_ = std::make_unique<QPdfWriter>(&pdfBytes_);
  } else {
    pdf_ = std::make_unique<QPdfWriter>(spool_.fileName());
  }
  pdf_->setResolution(int(dpi_));
  const QPageSize sheet = dest_.isPdf() ? QPageSize(QPageSize::A4)
                                        : QPageSize(paper_.points, QPageSize::Point, QString(),
                                                    QPageSize::ExactMatch);
  pdf_->setPageLayout(QPageLayout(sheet, QPageLayout::Portrait, QMarginsF()));
  pdf_->setTitle(jobName_);
  pdf_->setCreator(kCreator);

  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(pdf_.get())) {
    fail(dest_.isPdf()
             ? QStringLiteral("无法写入打印文件：%1").arg(QDir::toNativeSeparators(pdfPath_))
             : QStringLiteral("无法开始打印：%1").arg(dest_.queue));
    return false;
  }
  return true;
}

void QtPrinter::print(const QString& text) {
  if (!ready()) return;
  QFont font(QString::fromLatin1(kFontFamily));
  font.setPointSizeF((size_ > 0 ? size_ : kDefaultFontSize) * scale());
  font.setBold(bold_);
  // Without shaping, every glyph drawn is the font's own glyph for its character, so the PDF's
  // text map can name it (shaped digits, for one, would not copy or search).
  font.setStyleStrategy(QFont::PreferNoShaping);
  painter_->setFont(font);
  const double points = size_ > 0 ? size_ : kDefaultFontSize;
  const QPointF baseline = toDevice(x_, y_ + kCellAscentEm * points * 20);
  painter_->drawText(baseline, text);
  const QFontMetricsF metrics(font, pdf_.get());
  // What of it is cut, if anything, is what its glyphs would ink.
  if (const QRectF ink = metrics.tightBoundingRect(text); !ink.isEmpty()) {
    fit_.drawn(text, toAreaTwips(ink.translated(baseline)));
  }
  x_ = 0;
  y_ += metrics.lineSpacing() * kTwipsPerInch / dpi_ / scale();
}

void QtPrinter::line(double x1, double y1, double x2, double y2) {
  if (!ready()) return;
  QPen pen(Qt::black);
  pen.setWidthF(toDevice(kLineWidthTwips));
  painter_->setPen(pen);
  painter_->drawLine(toDevice(x1, y1), toDevice(x2, y2));
  fit_.drawn(QString(), toAreaTwips(QRectF(toDevice(x1, y1), toDevice(x2, y2)).normalized()));
}

QRectF QtPrinter::toAreaTwips(const QRectF& device) const {
  const double perPoint = dpi_ / 72.0, twipsPerPixel = kTwipsPerInch / dpi_;
  return QRectF((device.topLeft() - area_.topLeft() * perPoint) * twipsPerPixel, device.size() * twipsPerPixel);
}

QString QtPrinter::fileInPlaceOfPrinter() const {
  return !dest_.inPlaceOfPrinter.isEmpty() && ended_ && !failed_ ? pdfPath_ : QString();
}

void QtPrinter::newPage() {
  if (failed_) return;
  if (ended_) {
    fail(QStringLiteral("打印文档已结束，不能再打印"));
    return;
  }
  // Only a page that holds something is closed; the next one begins with its first drawing.
  if (started_) pagePending_ = true;
  x_ = 0;
  y_ = 0;
}

void QtPrinter::finishPdf() {
  QByteArray pdf;
  if (dest_.isPdf()) {
    pdf = pdfBytes_.data();
  } else {
    QFile in(spool_.fileName());
    if (!in.open(QIODevice::ReadOnly)) {
      fail(QStringLiteral("无法读取打印临时文件"));
      return;
    }
    pdf = in.readAll();
  }
  // A document cut short (a spool file on a full disk) is never handed over as a print.
  if (!isWholePdf(pdf)) {
    fail(dest_.isPdf() ? QStringLiteral("打印文档没有生成完整：%1").arg(QDir::toNativeSeparators(pdfPath_))
                       : QStringLiteral("打印临时文件没有写完整（磁盘空间可能不足），打印内容没有送到打印机"));
    return;
  }
  // Left a fraction of a point larger or smaller than the paper, a page would be moved or shrunk
  // onto it.
  bool paperSet = false;  // a page's box changed
  if (!dest_.isPdf() && !paper_.points.isEmpty() && !setPdfPaperSize(pdf, paper_.points, &paperSet)) {
    // Sent at Qt's whole points, the page would be moved or shrunk on the paper without a word.
    fail(QStringLiteral("打印文档的页面无法设为纸张的大小（%1），没有送到打印机")
             .arg(paperInWords(QString(), paper_.points)));
    return;
  }
  // The document is complete either way; the text map only makes its text copy and search right.
  const bool textMapSet = repairPdfTextMap(pdf, QString::fromLatin1(kFontFamily));
  if (dest_.isPdf()) {
    writePdfFile(pdf);
    return;
  }
  // The spool file is handed over at once: its folder not confirmed on the disk does not matter.
  const bool written = !(paperSet || textMapSet) || platform::replaceFileTelling(spool_.fileName(), pdf).inPlace;
  if (paperSet && !written) fail(QStringLiteral("无法写入打印临时文件"));
}

void QtPrinter::writePdfFile(const QByteArray& pdf) {
  const QString shown = QDir::toNativeSeparators(pdfPath_);
  if (fileNoted_) fileNoted_(pdfPath_);
  // Whole or not at all: a temporary file beside it, every write checked, synced, renamed into
  // place and the folder synced (replaceFile); then the file read back.
  QFile back(pdfPath_);
  if (const platform::Replacement written = platform::replaceFileTelling(pdfPath_, pdf); !written.why.isEmpty()) {
    // A failure before the file took its name leaves what was there (an older file of that name)
    // as it was.
    if (!written.inPlace) {
      fail(QStringLiteral("无法写入打印文件：%1\n%2").arg(shown, written.why));
      return;
    }
    // Put in place, but not confirmed on the disk: the print failed, and no file of a print that
    // failed stays; the message says what became of it.
    const bool removed = QFile::remove(pdfPath_);
    fail(QStringLiteral("打印文件 %1 已写好，但磁盘没有确认已保存（%2），这次打印没有完成，%3")
             .arg(shown, platform::systemErrorText(written.error),
                  removed ? QStringLiteral("已把这个文件删除") : QStringLiteral("这个文件删不掉，还留在那里，请不要使用它")));
    return;
  }
  if (!back.open(QIODevice::ReadOnly) || !isWholePdf(back.readAll())) {
    back.close();
    QFile::remove(pdfPath_);
    fail(QStringLiteral("无法写入打印文件：%1\n%2").arg(shown, platform::systemErrorText(EIO)));
  }
}

bool QtPrinter::queueTakesJob(bool mayAsk) {
  const QueueState state = service().queueState(dest_.queue);
  if (service().notAnswering()) {
    fail(QStringLiteral("%1，打印内容没有送出").arg(printServiceNotAnswering()));
    return false;
  }
  const QString said = state.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(state.reason);
  if (state.known && !state.accepting) {
    fail(QStringLiteral("打印机 %1 未能接收打印文档：%2%3")
             .arg(dest_.queue, cupsFailureReason(kNotAcceptingJobs, QString()), said));
    return false;
  }
  const auto waitInQueue = [&] {
    return mayAsk && askAboutPrinter(QStringLiteral("打印机 %1 已停止%2，现在不会打印。\n"
                                                    "是否仍把打印内容送进它的队列，等打印机恢复后再打印？")
                                         .arg(dest_.queue, said),
                                     QStringLiteral("打印机已停止"));
  };
  if (state.known && state.stopped && !waitInQueue()) {
    fail(QStringLiteral("打印机 %1 已停止%2，打印内容没有送出").arg(dest_.queue, said));
    return false;
  }
  // A job sent to wait in a stopped queue, as the user said, is not told about again.
  followed_ = !(state.known && state.stopped);
  return true;
}

bool QtPrinter::endDoc() { return finish(true); }

bool QtPrinter::finish(bool mayAsk) {
  if (ended_) return !failed_;
  ended_ = true;
  if (!started_) return !failed_;  // nothing was drawn: there is no document to hand over
  if (painter_ && painter_->isActive()) {
    const bool finished = painter_->end();
    if (!failed_ && !finished) {
      fail(dest_.isPdf()
               ? QStringLiteral("无法写入打印文件：%1").arg(QDir::toNativeSeparators(pdfPath_))
               : QStringLiteral("无法完成打印文档"));
    }
  }
  if (!failed_) finishPdf();
  if (!failed_ && !dest_.isPdf() && queueTakesJob(mayAsk)) {
    std::function<void(int)> made;
    if (jobNoted_) made = [noted = jobNoted_, queue = dest_.queue](int job) { noted(queue, job); };
    const HandOver handed = service().submit(dest_.queue, spool_.fileName(), jobName_, paper_, made, documentName_);
    switch (handed.kind) {
      case HandOver::Taken:
        if (followed_) service().follow(dest_.queue, handed.job, kFollowForMs);
        break;
      case HandOver::Refused:
        fail(QStringLiteral("打印机 %1 未能接收打印文档：%2").arg(dest_.queue, handed.why));
        break;
      case HandOver::NotSent:
        fail(QStringLiteral("%1，打印内容没有送出").arg(handed.why));
        break;
      case HandOver::Cut:
        fail(QStringLiteral("打印机 %1 没有收到完整的打印内容（%2），不会打印出来").arg(dest_.queue, handed.why));
        break;
      case HandOver::CutNotCanceled:
        leftWithoutDocument_ = true;
        fail(QStringLiteral("打印机 %1 没有收到完整的打印内容（%2），不会打印出来；之后也连不上打印服务，"
                            "没能取消这份打印任务")
                 .arg(dest_.queue, handed.why));
        break;
      case HandOver::Unknown:
        mayPrintAnyway_ = true;
        fail(QStringLiteral("%1，之后也问不到打印服务，无法确认打印机 %2 是否收到了打印内容，请看它是否打印出来")
                 .arg(handed.why, dest_.queue));
        break;
    }
    if (handed.kind != HandOver::Taken) followed_ = false;
  }
  if (!spool_.fileName().isEmpty()) spool_.remove();
  return !failed_;
}

}  // namespace print

namespace print {

QString QtPrinter::paperInPlaceOfChosen() const {
  if (dest_.isPdf() || !ended_ || failed_ || paper_.unusable.isEmpty()) return {};
  return QStringLiteral("打印机 %1 不能使用设定的纸张 %2，打印内容打印在了它的默认纸张 %3上。")
      .arg(dest_.queue, paperInWords(paper_.unusable), paperInWords(paper_.pageSize, paper_.points));
}

QString QtPrinter::beyondPaper() const {
  if (!ended_ || failed_ || !started_) return {};
  PaperFit fit = fit_;
  fit.setArea(area_.size() * 20);  // 20 twips a point
  return fit.told();
}

const JobFate& QtPrinter::fate() const {
  if (!fate_) fate_ = followed_ && !failed_ ? service().fate() : JobFate{};
  return *fate_;
}

bool QtPrinter::jobDropped() const { return fate().aborted || fate().canceled; }

QString QtPrinter::jobFate() const {
  if (!followed_ || failed_) return {};
  const JobFate& fate = this->fate();
  const QString why = fate.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(fate.reason);
  if (fate.aborted) {
    return QStringLiteral("打印机 %1 出错%2，没有打印出这份打印内容，请检查打印机后重新打印。")
        .arg(dest_.queue, why);
  }
  if (fate.canceled) {
    return QStringLiteral("打印机 %1 取消了这份打印内容%2，没有打印出来，请检查打印机后重新打印。")
        .arg(dest_.queue, why);
  }
  if (fate.held || fate.stopped) {
    return waitingText(dest_.queue,
                       {JobNow::Waiting, fate.reason, fate.held ? JobNow::Held : JobNow::PrinterStopped, false});
  }
  return {};
}

}  // namespace print
