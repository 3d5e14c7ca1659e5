/*
 * Stands in for a printer by keeping what is drawn as a list of operations in twips. Each drawing
 * call first passes accept(), then adds its operation; text and lines also go, scaled, to the fit
 * check that beyondPaper() reads once endDoc() has succeeded. The first failure sticks, and its
 * message is kept.
 */
#include "platform/print/printer.h"

#include <algorithm>

namespace print {
namespace {
PrintOp opOf(PrintOp::Kind kind, double x = 0, double y = 0, double fontSize = 0,
             bool bold = false) {
  PrintOp op;
  op.kind = kind;
  op.x = x;
  op.y = y;
  op.fontSize = fontSize;
  op.bold = bold;
  return op;
}
}  // namespace

bool RecordingPrinter::accept() {
  if (failed_) return false;
  if (failOnStart) {
    failed_ = true;
    error_ = QStringLiteral("无法开始打印：打印机不可用");
    return false;
  }
  // Drawing after the end turns even a finished document into a failed one, so a later endDoc()
  // returns false.
  if (ended_) {
    failed_ = true;
    error_ = QStringLiteral("打印文档已结束，不能再打印");
    return false;
  }
  return true;
}

void RecordingPrinter::setCurrentX(double t) { x_ = t; }
void RecordingPrinter::setCurrentY(double t) { y_ = t; }
double RecordingPrinter::currentX() const { return x_; }
double RecordingPrinter::currentY() const { return y_; }
void RecordingPrinter::setFontSize(double p) { size_ = p; }
double RecordingPrinter::fontSize() const { return size_; }
void RecordingPrinter::setBold(bool b) { bold_ = b; }
bool RecordingPrinter::bold() const { return bold_; }

void RecordingPrinter::print(const QString& text) {
  if (!accept()) return;
  PrintOp op = opOf(PrintOp::Text, x_, y_, size_, bold_);
  op.text = text;
  ops.push_back(op);
  // The operation keeps unscaled values; only the fit check sees them scaled, at the extent set by
  // then.
  const double s = scale();
  const QRectF cells = textCells(text, x_ * s, y_ * s, size_ * s);
  if (!cells.isEmpty()) fit_.drawn(text, cells);
  x_ = 0;
  y_ += lineHeight(size_);
}

void RecordingPrinter::line(double x1, double y1, double x2, double y2) {
  if (!accept()) return;
  PrintOp op = opOf(PrintOp::Line, x1, y1, size_, bold_);
  op.x2 = x2;
  op.y2 = y2;
  ops.push_back(op);
  const double s = scale();
  fit_.drawn(QString(), QRectF(QPointF(x1 * s, y1 * s), QPointF(x2 * s, y2 * s)).normalized());
}

void RecordingPrinter::setPageExtent(double widthTwips, double heightTwips) {
  if (!accept()) return;
  ops.push_back(opOf(PrintOp::PageExtent, widthTwips, heightTwips));
  extentWidth_ = widthTwips;
  extentHeight_ = heightTwips;
}

double RecordingPrinter::scale() const {
  if (extentWidth_ <= 0 || extentHeight_ <= 0 || printable.isEmpty()) return 1;
  // Shrinks to the tighter side and never enlarges: an extent of 12000 × 8000 on a printable 9000
  // × 8000 gives 0.75.
  return std::min({1.0, printable.width() / extentWidth_, printable.height() / extentHeight_});
}

QString RecordingPrinter::beyondPaper() const {
  if (!ended_ || failed_) return {};
  // The area is set on a copy, so the recorded fit stays as it was.
  PaperFit fit = fit_;
  fit.setArea(printable);
  return fit.told();
}

void RecordingPrinter::newPage() {
  if (!accept()) return;
  ops.push_back(opOf(PrintOp::NewPage));
  // Only the position starts over; font size, bold and page extent carry on.
  x_ = 0;
  y_ = 0;
}

bool RecordingPrinter::endDoc() {
  // A repeated call adds no second EndDoc and returns the state as it now stands.
  if (ended_) return !failed_;
  if (!failOnStart && !failed_) ops.push_back(opOf(PrintOp::EndDoc));
  ended_ = true;
  // A document with nothing drawn never met accept(), so the failed start is reported here.
  if (failOnStart) {
    failed_ = true;
    error_ = QStringLiteral("无法开始打印：打印机不可用");
  } else if (failOnEndDoc && !failed_) {
    failed_ = true;
    error_ = mayPrintOnFailure.isEmpty() ? QStringLiteral("打印机未能接收打印文档") : mayPrintOnFailure;
  }
  return !failed_;
}

bool RecordingPrinter::failed() const { return failed_; }
QString RecordingPrinter::lastError() const { return error_; }
QString RecordingPrinter::fileInPlaceOfPrinter() const {
  return ended_ && !failed_ ? writtenFile : QString();
}

std::vector<QString> RecordingPrinter::texts() const {
  std::vector<QString> result;
  for (const PrintOp& op : ops) {
    if (op.kind == PrintOp::Text) result.push_back(op.text);
  }
  return result;
}

}  // namespace print
