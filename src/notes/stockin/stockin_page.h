#pragma once
// The entry page of the stock-in note and of the stocktaking gain note: one layout with the same
// control names at the same places; only the heading and the column of the print and exit buttons
// differ.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/ui/controls.h"

namespace notes {

// The whole control table: the tab control (`width` × `height` twips, with the captions `tabs`),
// the entry page below on its first page and the print settings on its second.
std::vector<ui::Control> stockInControls(const QStringList& tabs, const QString& heading,
                                         int buttonsLeft, int width, int height);

// The entry page on `parent` (a tab page): the heading, the customer search row and grid, the own
// company, the title, number, date and customer, the five lines with their hidden boxes, the
// totals, the remark, the signatures, the print and exit buttons at `buttonsLeft`, and the hidden
// working boxes (last number, system number, stock and stock value of the inventory's current
// row, maker choice).
std::vector<ui::Control> stockInEntryPage(const QString& parent, const QString& heading,
                                          int buttonsLeft);

}  // namespace notes
