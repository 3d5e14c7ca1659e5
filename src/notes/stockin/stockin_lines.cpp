/*
 * Lists which controls make up each line of the stock-in kinds, so that the page layout and the
 * note read the same boxes. stockInLines() passes on the shared lines with initials;
 * halfPageLines() extends the standard five to ten and then gives all ten their hidden boxes.
 */
#include "notes/stockin/stockin_lines.h"

namespace notes {

std::vector<LineBoxes> stockInLines() { return linesWithInitials(); }

std::vector<LineBoxes> halfPageLines() {
  std::vector<LineBoxes> lines = standardNoteLines();
  lines.push_back({"Command2", "Text37", "Text38", "Text39", "Text40", "Text41", "Text43",
                   "Text44", "", "", "", ""});
  lines.push_back({"Command13", "Text45", "Text46", "Text47", "Text49", "Text50", "Text53",
                   "Text57", "", "", "", ""});
  lines.push_back({"Command16", "Text58", "Text62", "Text63", "Text68", "Text73", "Text77",
                   "Text84", "", "", "", ""});
  lines.push_back({"Command17", "Text85", "Text86", "Text87", "Text88", "Text89", "Text90",
                   "Text91", "", "", "", ""});
  lines.push_back({"Command18", "Text92", "Text93", "Text94", "Text95", "Text96", "Text97",
                   "Text105", "", "", "", ""});
  // The names skip Text114 and Text115 after the fourth pair, so they cannot be computed from the
  // line index.
  const char* hiddenBoxes[10][2] = {{"Text106", "Text107"}, {"Text108", "Text109"},
                                    {"Text110", "Text111"}, {"Text112", "Text113"},
                                    {"Text116", "Text117"}, {"Text118", "Text119"},
                                    {"Text120", "Text121"}, {"Text122", "Text123"},
                                    {"Text124", "Text125"}, {"Text126", "Text127"}};
  // The table has exactly ten rows for the five standard lines plus the five pushed above; a
  // further line needs a row of its own, or the loop reads past the end.
  for (size_t k = 0; k < lines.size(); ++k) {
    lines[k].hiddenName = QString::fromLatin1(hiddenBoxes[k][0]);
    lines[k].hiddenSpecification = QString::fromLatin1(hiddenBoxes[k][1]);
    if (k >= 5) lines[k].decider = lines[k].price;
  }
  return lines;
}

}  // namespace notes
