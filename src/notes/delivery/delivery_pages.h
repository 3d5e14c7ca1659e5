#pragma once
// The printed page of the delivery note of format two: the compact note's columns and horizontal
// positions, with the two content lines under the title and everything from the note number down
// 1710 twips (30 mm) lower. Its hidden compact print uses the compact page (compact_page.h).
#include "notes/page_layout.h"

namespace notes {

const PageLayout& formatTwoPage();

}  // namespace notes
