#pragma once
// The report of the delivery-note list (打印报表 of 送货单查询): the list as its grid holds it,
// caption row first, under a bold heading with the two dates, column borders that follow the
// grid's column widths, and a closing line with the time of printing and the total. The page's
// extent is set to fit the rows (10000 twips wide, 300 a row plus 4360 high); a list of more
// rows than kNoteListRowsPerPage goes on over further pages, each with the heading and the
// caption row again.
#include <QDateTime>
#include <QString>

#include "queries/statistics_report.h"

namespace ui {
class CellGrid;
}

namespace lookup {

// Data rows a page: the page's height stays within 32767 twips.
inline constexpr int kNoteListRowsPerPage = 93;

queries::ReportLayout noteListLayout(const ui::CellGrid& list, const QString& total,
                                     const QDateTime& printedAt);
std::vector<queries::ReportText> noteListHeading(const QString& from, const QString& to);

// Prints the list as one job; says why when the print failed, nothing otherwise.
bool printNoteList(const ui::CellGrid& list, const QString& from, const QString& to,
                   const QString& total);

}  // namespace lookup
