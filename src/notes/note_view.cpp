/*
 * Carries a note between a Note value and the boxes a NoteView assigns to it, and builds the boxes
 * of the view's rows. showNote writes the header, the lines and the extras; readView gathers them
 * again as they stand. The two differ in reach: showNote leaves alone the header fields not listed
 * in `shown` and the boxes beside the note, while readView takes in the latter too.
 */
#include "notes/note_view.h"

#include "platform/ui/form.h"

namespace notes {
namespace {

using ui::kSong;

// Null where the view has no system number box, and showHeader then passes over the field. The
// pointer leads into `b` and is valid only as long as `b` is.
const QString* headerBox(const HeaderBoxes& b, NoteField field) {
  switch (field) {
    case NoteField::Company: return &b.company;
    case NoteField::SystemNumber: return b.systemNumber ? &*b.systemNumber : nullptr;
    case NoteField::Number: return &b.number;
    case NoteField::Customer: return &b.customer;
    case NoteField::Date: return &b.date;
    case NoteField::Capitals: return &b.capitals;
    case NoteField::Total: return &b.total;
    case NoteField::Remark: return &b.remark;
    case NoteField::Maker: return &b.maker;
  }
  return nullptr;
}

}  // namespace

void showHeader(ui::Form& form, const NoteView& view, const NoteHeader& header) {
  for (NoteField field : view.shown) {
    if (const QString* box = headerBox(view.header, field)) {
      form.setText(*box, header.*headerField(field));
    }
  }
  if (view.state) form.setText(*view.state, header.state);
}

void showNote(ui::Form& form, const NoteView& view, const Note& note) {
  showHeader(form, view, note.header);
  showLines(form, view.lines, note.lines);
  // An extra the note lacks empties its box, so no text of the note shown before remains.
  for (const ExtraBox& e : view.extras) form.setText(e.box, note.extras.value(e.extra));
}

Note readView(const ui::Form& form, const NoteView& view) {
  Note note;
  note.header = readHeader(form, view.header);
  if (view.state) note.header.state = form.text(*view.state);
  for (const LineBoxes& line : view.lines) note.lines.push_back(readLine(form, line));
  for (const auto* boxes : {&view.extras, &view.beside}) {
    for (const ExtraBox& e : *boxes) note.extras.insert(e.extra, form.text(e.box));
  }
  return note;
}

std::vector<ui::Control> viewRows(const std::vector<LineBoxes>& lines,
                                  const std::array<ViewColumn, 7>& columns, int left, int top) {
  std::vector<ui::Control> c;
  for (size_t r = 0; r < lines.size(); ++r) {
    // The order of visible() decides which column a box gets, so `columns` has to follow it. With
    // top = 1000 the third row (r = 2) stands at 1720.
    const QStringList boxes = lines[r].visible();
    for (int k = 0; k < boxes.size(); ++k) {
      const ViewColumn& column = columns[size_t(k)];
      c.push_back(ui::box(boxes[k], left + column.left, top + 360 * int(r), column.width)
                      .withFont({kSong, 10.5})
                      .aligned(column.alignment));
    }
  }
  return c;
}

}  // namespace notes
