#pragma once
// The compact note on about a third of a page, which the stock-out, stock-in and stocktaking
// notes and the note reprints print: the own company's name, the title with the note number on
// its line, the customer and the date above a ruled table of a header row, five note lines, the
// amount in capitals with the total, and the remark; the two signature captions with the maker
// below it. Every base is a whole number of millimetres of 57 twips.
#include <QString>

#include "notes/page_layout.h"

namespace notes {

// The page with `title` (printed at 14 points) and the note's `number` field printed after "№："
// (the system number on a new note, the number field on a reprint).
PageLayout compactPage(const QString& title, NoteField number = NoteField::SystemNumber);

// The titles the kinds print.
inline const QString kStockOutTitle = QStringLiteral("出       库       单");
inline const QString kDeliveryTitle = QStringLiteral("送       货       单");
inline const QString kStockInTitle = QStringLiteral("入       库       单");
inline const QString kStockInReprintTitle = QStringLiteral("入       库       单(重打)");

}  // namespace notes
