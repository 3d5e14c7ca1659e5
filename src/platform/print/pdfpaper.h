#pragma once
// Gives the pages of a PDF written by Qt the exact size of the paper they were laid out on.
//
// Qt writes a page's box in whole points, so a paper of 241 × 140 mm (683.15 × 396.85 points)
// becomes a page of 683 × 397, which a print queue would then shift or shrink onto the paper.
// This sets every page's box to the paper's own size, keeping its top-left corner where it is
// (positions count from there). The box keeps its length in the file, so the file stays valid.
#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace print {

// Sets the /MediaBox of every page of the PDF `pdf` to `paper` (points), its top-left corner
// kept. A box not of the shape Qt writes is left as it is. True when it changed a box.
bool setPdfPaperSize(QByteArray& pdf, QSizeF paper);

// The same for the file pdfPath, rewritten when a box changed. False when the file could not be
// read or written.
bool setPdfPaperSize(const QString& pdfPath, QSizeF paper);

}  // namespace print
