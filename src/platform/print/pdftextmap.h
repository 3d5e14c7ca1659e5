#pragma once
// Makes the text of the PDF files the printer writes copy and search as it was printed.
//
// For each glyph of an embedded font, Qt writes into the PDF's text map (the ToUnicode CMap) the
// lowest code point that the font draws with that glyph. CJK fonts draw the radical code points
// (U+2E80–U+2FDF) with the same glyphs as the ideographs, and control characters with the glyph
// of the space, so a copied or extracted "青禾" reads "⻘⽲" and a space reads as a tab. This puts
// back the code points that were meant. Entries keep their length, so the file stays valid.
#include <QByteArray>
#include <QString>

namespace print {

// Rewrites the text maps of the PDF `pdf` in place, judging which code points share a glyph by
// the font family the text was drawn in. True when it changed an entry.
bool repairPdfTextMap(QByteArray& pdf, const QString& fontFamily);

}  // namespace print
