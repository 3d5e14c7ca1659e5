#include "platform/print/pdfpaper.h"

#include <QFile>
#include <QRegularExpression>

#include "platform/filewrite.h"

namespace print {

bool setPdfPaperSize(QByteArray& pdf, QSizeF paper) {
  // Qt writes "/MediaBox [0 0 W H]", its origin at the bottom-left corner of the page.
  static const QRegularExpression box(
      QStringLiteral(R"re(/MediaBox\s*\[(\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*)\])re"));
  const QString text = QString::fromLatin1(pdf);
  bool changed = false;
  for (auto it = box.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const double top = m.captured(3).toDouble();
    if (qAbs(m.captured(2).toDouble() - paper.width()) < 0.0005 &&
        qAbs(top - paper.height()) < 0.0005) {
      continue;
    }
    // Same top edge, the paper's width and height.
    QByteArray numbers = "0 " + QByteArray::number(top - paper.height(), 'f', 3) + ' ' +
                         QByteArray::number(paper.width(), 'f', 3) + ' ' +
                         QByteArray::number(top, 'f', 3);
    const qsizetype length = m.capturedLength(1);
    if (numbers.size() > length) continue;  // not the shape Qt writes: left as it is
    numbers = numbers.leftJustified(length, ' ');
    memcpy(pdf.data() + m.capturedStart(1), numbers.constData(), size_t(length));
    changed = true;
  }
  return changed;
}

bool setPdfPaperSize(const QString& pdfPath, QSizeF paper) {
  QFile in(pdfPath);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray pdf = in.readAll();
  in.close();
  return !setPdfPaperSize(pdf, paper) || platform::replaceFile(pdfPath, pdf).isEmpty();
}

}  // namespace print
