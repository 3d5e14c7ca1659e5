#pragma once
// A read-only note view: the boxes a form shows one saved note in, laid out like the paper note
// (the header's boxes, one row of seven boxes per line, the note's extras), filled from a Note and
// read back into one as the boxes hold it then (hand edits included), for the print. The reprint
// forms and the note lookups each configure one.
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "notes/note.h"
#include "notes/note_form.h"
#include "notes/note_lines.h"
#include "notes/page_layout.h"
#include "platform/ui/controls.h"

namespace ui {
class Form;
}

namespace notes {

// A box of the view that shows the note's extra `extra` (its key in Note::extras).
struct ExtraBox {
  QString box;
  QString extra;
};

struct NoteView {
  HeaderBoxes header;  // a view has no system number
  // The header fields a shown note fills; the form fills the other header boxes itself (a
  // reprint its company when it loads and its remark from the settings, its total and capitals
  // following the lines).
  std::vector<NoteField> shown;
  MaybeBox state;  // the note's state, where the view shows it
  std::vector<LineBoxes> lines;
  // The note's extras the view shows and reads back; and the boxes beside the note that the form
  // fills itself (texts of its settings), read back as extras only.
  std::vector<ExtraBox> extras;
  std::vector<ExtraBox> beside;
};

// Fills the boxes of the view's shown header fields and its state from `header`.
void showHeader(ui::Form& form, const NoteView& view, const NoteHeader& header);
// Shows `note` as it is: the shown header fields, the state, each line's boxes (rows beyond its
// lines emptied) and the extras; nothing is computed.
void showNote(ui::Form& form, const NoteView& view, const Note& note);
// The note as the view's boxes hold it now: the header (and the state where the view shows it),
// a line per row, the extras and the boxes beside.
Note readView(const ui::Form& form, const NoteView& view);

// One column of a view's rows: its left edge from the rows' left, its width, its alignment.
struct ViewColumn {
  int left, width, alignment;
};
// One row of seven boxes per line of `lines` (宋体 10.5 points, 375 twips high), the first row's
// top-left corner at (left, top), the rows 360 twips apart.
std::vector<ui::Control> viewRows(const std::vector<LineBoxes>& lines,
                                  const std::array<ViewColumn, 7>& columns, int left, int top);

}  // namespace notes
