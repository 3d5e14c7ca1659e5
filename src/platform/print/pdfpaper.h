#pragma once
// Gives the pages of a PDF written by Qt the exact size of the paper they were laid out on.
//
// Qt writes a page's boxes in whole points (as "683" or as "683.000000", depending on its
// version), so a paper of 241 × 140 mm (683.15 × 396.85 points) becomes a page of 683 × 397,
// which a print queue would then shift or shrink onto the paper. This sets every box of every
// page (its media box, and its crop, bleed, trim and art boxes where it has them) to the paper's
// own size, keeping the box's top-left corner where it is (positions count from there). A box
// whose new numbers are longer than the old ones moves the rest of the file; the file's
// cross-reference table is moved with it, so the file stays valid.
#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace print {

// Sets every page box of the PDF `pdf` to `paper` (points), its top-left corner kept, whatever
// way its numbers are written (whole or real, any spacing). True when every page then has the
// paper's size; `changed` (when given) says whether a box changed (a box already of the paper's
// size is left as it is). False, with `pdf` left as it was, when a page's size cannot be set: the
// file has no page, a page has no media box (of its own or of the page tree), a box is not four
// numbers, the paper is no size, or a longer box would move a file whose cross-reference table
// this does not follow (only the classic table Qt writes, one section).
bool setPdfPaperSize(QByteArray& pdf, QSizeF paper, bool* changed = nullptr);

// Whether `pdf` is a whole PDF file of the kind Qt writes: it begins with "%PDF-" and ends with
// "%%EOF" (white space after it allowed), and its last "startxref" names a classic
// cross-reference table ("xref", one table) whose objects in use each stand where it says
// ("<number> <generation> obj"). A file cut short, or missing a piece, is not.
bool isWholePdf(const QByteArray& pdf);

// The same for the file pdfPath, rewritten when a box changed. False when the file could not be
// read or written, or a page's size cannot be set.
bool setPdfPaperSize(const QString& pdfPath, QSizeF paper);

}  // namespace print
