#pragma once
// The printed pages of the delivery note of format two: the note itself, and the compact
// stock-out note on about a third of a page, which has the same columns and horizontal positions
// without the two content lines, moved up so that the note number stands on the title's line.
#include "shared/page_layout.h"

namespace notes {

const shared::PageLayout& formatTwoPage();
const shared::PageLayout& compactStockOutPage();

}  // namespace notes
