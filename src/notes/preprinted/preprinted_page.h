#pragma once
// The delivery note on pre-printed stationery: the stationery carries the title, captions and
// rules, so the page is the note's values alone, 42 texts at 12 points. Each stands at its base
// plus the whole-print offsets (text57, text58) plus a pair of offsets of its own: the note
// number, the customer, the date, the capitals, the total, the remark and the maker each have
// their own pair; the line values take their column's left/right key and their line's up/down
// key. The number is the first item, left out by the print without the number.
#include "notes/page_layout.h"

namespace notes {

// The page; every key is one of the offsets of tjyxtd.ini (preprinted_settings.h).
const PageLayout& preprintedPage();

}  // namespace notes
