#pragma once
// The report of the delivery-note list (打印报表 of 送货单查询): the list as its grid holds it,
// caption row first, under a bold heading with the two dates, column borders that follow the
// grid's column widths, and a closing line with the time of printing and the total. The page's
// extent is set to what it draws (10000 twips wide; as high as the heading, the caption row, 300
// a row and the closing line under them): the whole report is one page, drawn smaller where the
// printer's sheet is smaller, down to two-thirds of its size (9 points printed as 6). A list too
// long for one sheet at that size goes on over further pages of that size, each taking as many
// rows as fill the printable height, with the heading and the caption row again, the closing line
// on the last; every page at the first page's extent, so all are drawn at one scale.
#include <QDateTime>
#include <QString>

#include "queries/statistics_report.h"

namespace ui {
class CellGrid;
}

namespace lookup {

// Data rows a page at most: the page's height stays within 32767 twips.
inline constexpr int kNoteListRowsPerPage = 93;
// How small the report may be drawn to fit the sheet: its text at two-thirds of its size.
inline constexpr double kNoteListSmallestScale = 2.0 / 3;

queries::ReportLayout noteListLayout(const ui::CellGrid& list, const QString& total,
                                     const QDateTime& printedAt);
std::vector<queries::ReportText> noteListHeading(const QString& from, const QString& to);

// Prints the list as one job; says why when the print failed, nothing otherwise.
bool printNoteList(const ui::CellGrid& list, const QString& from, const QString& to,
                   const QString& total);

}  // namespace lookup
