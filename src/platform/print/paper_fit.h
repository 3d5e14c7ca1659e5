#pragma once
// What of a print falls beyond the printable area of the paper it goes on, told once at its end.
//
// A printer notes each item as it lands on the sheet (drawn()): a text by its words, a ruled line,
// with its box in twips from the printable area's corner (after any page extent's scaling). told()
// names the items that reach beyond an edge of the area (by more than kSlackTwips, less than a
// dot of any printer) and by how much, edge by edge: those wholly beyond the area as "没有打印出来",
// those it cuts through as "只打印出一部分"; and, where the print says which of its
// settings move it as a whole (PrintMove), the value of that setting that brings them in (3.5 mm
// further in where the print has that room, as a dot-matrix driver may drop a last band of dots
// that is not whole) while every other item stays in, or that no value does.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace print {

// The two settings that move a whole print, as the user sees them: the name of their group
// ("整体调整"), each one's own name ("左右", "上下"), their values now (twips: larger moves right
// and down) and how many twips one unit of their boxes is (57: the boxes take millimetres).
struct PrintMove {
  QString group;
  QString across, down;
  double x = 0, y = 0;
  double twipsPerUnit = 57;
};

// Less than this beyond an edge is not told: a tenth of a millimetre, under one dot.
inline constexpr double kSlackTwips = 5.67;

class PaperFit {
 public:
  // The printable area the items are placed in (twips); an empty one tells nothing.
  void setArea(const QSizeF& area) { area_ = area; }
  // An item as drawn: its words (a ruled line: empty), its box (twips from the area's corner).
  void drawn(const QString& text, const QRectF& box);
  void setMove(const PrintMove& move) { move_ = move; }
  // For the user (Chinese): which items lie beyond which edge of the printable area, by how much
  // (millimetres), whether any of each prints, and what would bring them in; empty when every
  // item lies within it.
  QString told() const;

 private:
  struct Item {
    QString text;
    QRectF box;
  };
  QSizeF area_;
  std::vector<Item> items_;
  QRectF all_;  // the box of every item
  std::optional<PrintMove> move_;
};

// The box of a text of `size` points printed at (x, y) with its first character cell's top-left
// corner there, as its cells take it: each character one em high, a Chinese character (or any
// of full width) one em wide, any other half an em. For a printer that does not measure its font.
QRectF textCells(const QString& text, double x, double y, double size);

}  // namespace print
