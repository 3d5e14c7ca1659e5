#pragma once
// The reprint window: the find (number box, 查找, the grid of note lines), the note view (the
// company, the number, the customer, the date, one row of seven boxes per line of the kind's block,
// the capitals, the total, the remark and the maker) in its ruled frame, and the print and exit
// buttons. The window is built for any number of view rows: whatever stands below the rows moves
// down 360 twips a row beyond the fifth.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "notes/note_form.h"
#include "notes/note_lines.h"
#include "notes/note_view.h"
#include "notes/reprint/reprint_form.h"
#include "platform/ui/controls.h"

namespace notes {

// What one reprint window has of its own.
struct ReprintWindow {
  QString title;  // Label5
  int titleWidth;
  QString prompt;  // Label30
  int promptLeft, promptTop;
  int numberLeft, numberTop;  // Text29
  int findLeft;               // Command8
  QString viewTitle;          // Label37
  int makerLabelLeft;         // Label45
};

// The window's size: 11880 twips wide, 8490 high with five view rows, 360 higher a row beyond.
inline constexpr int kReprintWindowWidth = 11880;
int reprintWindowHeight(const std::vector<LineBoxes>& lines);
// The window's number box Text29, its buttons Command8 查找, Command14 打印 and Command7 退出, and
// its grid DataGrid1 of three columns.
ReprintHandles reprintWindowHandles();

// The view rows of a block: its line boxes without picker buttons and hidden boxes.
std::vector<LineBoxes> viewLines(const std::vector<LineBoxes>& lines);

// The window's controls with one view row per line of `lines` (view lines) and the header and
// foot boxes named by `boxes` (a system number is left out).
std::vector<ui::Control> reprintWindowControls(const ReprintWindow& window,
                                               const std::vector<LineBoxes>& lines,
                                               const HeaderBoxes& boxes);
// The labels of `table` opaque in the button face, as a reprint window shows them (also on a
// white window).
std::vector<ui::Control> labelsOnButtonFace(std::vector<ui::Control> table);

// The column headings ("货号" … "备   注", Label18 … Label7) at `top`, each at its left in `lefts`.
std::vector<ui::Control> reprintHeadings(const std::array<int, 7>& lefts, int top);
// The columns of the view rows (viewRows): neighbouring boxes overlap by 15 twips, so that their
// borders rule the rows.
const std::array<ViewColumn, 7>& reprintColumns();

// How far the part below the rows stands lower than in a window of five rows (twips).
int reprintWindowGrowth(const std::vector<LineBoxes>& lines);

// The row boxes in Tab order: by rows from the top left (or from the bottom right), the unit
// column left out; and the unit column from the top (or the bottom).
QStringList reprintRowBoxes(const std::vector<LineBoxes>& lines, bool fromTop);
QStringList reprintUnitBoxes(const std::vector<LineBoxes>& lines, bool fromTop);

}  // namespace notes
