#pragma once
// The report of the delivery-note list (打印报表 of 送货单查询): the list as its grid holds it,
// caption row first, under a bold heading with the two dates, column borders that follow the
// grid's column widths, and a closing line with the time of printing and the total. The page's
// extent is set to fit the rows (10000 twips wide, 300 a row plus 4360 high). A list of more rows
// than fit on the printer's sheet at their own size goes on over further pages, each with the
// heading and the caption row again, and every page at the first page's extent: the same scale
// on every page, 9 points printed as 9 points where the sheet is 10000 twips wide.
#include <QDateTime>
#include <QSizeF>
#include <QString>

#include "queries/statistics_report.h"

namespace ui {
class CellGrid;
}

namespace lookup {

// Data rows a page at most: the page's height stays within 32767 twips.
inline constexpr int kNoteListRowsPerPage = 93;

// Data rows a page on a printable area of this size (twips): as many as its height holds at the
// scale its width gives the page (1 where it is 10000 twips wide or more), 1 to
// kNoteListRowsPerPage.
int noteListRowsPerPage(const QSizeF& printableArea);

queries::ReportLayout noteListLayout(const ui::CellGrid& list, const QString& total,
                                     const QDateTime& printedAt);
std::vector<queries::ReportText> noteListHeading(const QString& from, const QString& to);

// Prints the list as one job; says why when the print failed, nothing otherwise.
bool printNoteList(const ui::CellGrid& list, const QString& from, const QString& to,
                   const QString& total);

}  // namespace lookup
