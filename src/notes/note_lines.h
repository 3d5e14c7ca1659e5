#pragma once
// The block of note lines that every note form carries: per line a picker button, seven visible
// boxes (item number, name and specification, unit, quantity, unit price, amount, remark) and
// hidden boxes that keep the picked product's name, specification and (where a kind keeps them)
// initials apart; below them the total and the total in Chinese capitals.
//
// A line's amount is its quantity times its unit price as the boxes hold them now; the total is
// the sum of the amounts of all lines; the capitals follow the total. A note takes line 1 and
// then each following line while that line's deciding box (its quantity unless the kind names
// another) reads as a number other than 0.
#include <QString>
#include <QStringList>
#include <vector>

namespace ui {
class Form;
}

namespace notes {

struct LineBoxes {
  QString picker, hh, nameAndSpecification, unit, qty, price, amount, remark, hiddenName,
      hiddenSpecification;
  QString hiddenInitials;  // the picked product's initials; empty where the kind keeps none
  QString decider;         // the box that decides whether the note takes the line; empty: qty
  // The visible boxes from left to right, as a note prints them.
  QStringList printed() const {
    return {hh, nameAndSpecification, unit, qty, price, amount, remark};
  }
  QStringList visible() const { return printed(); }
  // The hidden boxes the line has.
  QStringList hidden() const;
  const QString& decidingBox() const { return decider.isEmpty() ? qty : decider; }
};

// The five lines of the live note forms: the same box names on each of them.
const std::vector<LineBoxes>& standardNoteLines();
// The same five lines with a hidden initials box each (Text62, Text68, Text73, Text77, Text84),
// as the stock-in kinds keep them.
std::vector<LineBoxes> linesWithInitials();

// The texts of one line.
struct NoteLine {
  QString hh, nameAndSpecification, unit, qty, price, amount, remark, hiddenName,
      hiddenSpecification;
  QString hiddenInitials;
  QString decider;  // the deciding box's text where it is not the quantity; null otherwise
  // Whether the user put anything into the line: a visible box other than the amount holds more
  // than blanks, or the amount reads as a number other than 0 (typed by hand, it would count in
  // the total).
  bool filled() const;
  // The text whose number decides whether the note takes the line.
  const QString& deciding() const { return decider.isNull() ? qty : decider; }
  // Whether the line still shows the product picked for it.
  bool showsPicked() const { return hiddenName + hiddenSpecification == nameAndSpecification; }
  // What is saved as the product name and specification: the picked name and specification while
  // the line still shows them, otherwise what the line shows (a line typed by hand).
  QString savedName() const;
  QString savedSpecification() const;
  // The initials of the saved name: the picked product's while the line shows it and the kind
  // keeps them, otherwise the pinyin initials of the saved name.
  QString savedInitials() const;
};

// quantity × unit price as plain decimal text; empty when both boxes are empty.
QString lineAmount(const QString& quantity, const QString& unitPrice);
// The sum of the amounts as plain decimal text; empty when every amount is empty.
QString noteTotal(const QStringList& amounts);
// How many lines the note takes (at least 1 when there is a line).
int takenLineCount(const std::vector<NoteLine>& lines);

// A filled line that the note would not take, so that it would be printed but neither booked nor
// saved. `line` is that line (1-based), `gap` the first line without a quantity before it (equal
// to `line` when the filled line itself has no quantity); both 0 when there is none.
struct StrayLine {
  int line = 0;
  int gap = 0;
  bool zero = false;  // the gap line's deciding box holds a number that reads as 0
  explicit operator bool() const { return line != 0; }
};
StrayLine findStrayLine(const std::vector<NoteLine>& lines);
// The message that refuses such a note; `decider` names what the gap line lacks (its deciding
// box's caption: "数量", or "单价" for a line the note takes by its unit price).
QString strayLineMessage(const StrayLine& stray, const QString& decider = QStringLiteral("数量"));
// The caption of a line's deciding box.
QString decidingCaption(const LineBoxes& line);

// The texts of one line's boxes on `form` (a box the line lacks reads empty).
NoteLine readLine(const ui::Form& form, const LineBoxes& boxes);
// Puts each line of `shown` into its boxes as it is, and empties the boxes of the lines beyond.
void showLines(ui::Form& form, const std::vector<LineBoxes>& boxes,
               const std::vector<NoteLine>& shown);

// The line block of one form: reads and clears the lines and keeps the amounts, the total and the
// capitals right as the boxes change.
class NoteLineBlock {
 public:
  NoteLineBlock(ui::Form& form, std::vector<LineBoxes> lines, QString totalBox,
                QString capitalsBox);
  // Installs the change handlers of the quantity, unit-price, amount and total boxes.
  void wire();
  // Enter chains along each line: item number → picker button; name and specification → unit →
  // quantity → unit price (line 1's ending in its quantity where `firstQuantityKeepsFocus`).
  std::vector<QStringList> enterChains(bool firstQuantityKeepsFocus = false) const;

  int count() const { return int(lines_.size()); }
  const LineBoxes& boxes(int line) const { return lines_[size_t(line - 1)]; }  // 1-based
  NoteLine line(int line) const;
  std::vector<NoteLine> lines() const;
  // The lines the note takes, in order.
  std::vector<NoteLine> takenLines() const;

  // Empties every line (visible and hidden boxes), the capitals, then the total: a total that
  // held a value puts the capitals of an empty total ("整") into the capitals box; a total that
  // was empty leaves it empty.
  void clear();
  // How show() fills the amounts: following each line's quantity and unit price as for typed
  // lines (a line with neither keeps its amount), or as the lines hold them (saved amounts).
  enum class Amounts { FollowQuantityAndPrice, AsGiven };
  // Shows `lines` in the first lines of the block (those beyond count() are left out) and empties
  // the rest; the total is the sum of the amounts shown.
  void show(const std::vector<NoteLine>& lines, Amounts amounts = Amounts::FollowQuantityAndPrice);
  // Empties every line's unit price and amount, then the total and the capitals, which stay empty
  // (a note printed without prices); the other boxes keep their texts.
  void clearPrices();
  void recomputeLine(int line);
  void recomputeTotal();

 private:
  ui::Form& form_;
  std::vector<LineBoxes> lines_;
  QString total_, capitals_;
  bool quiet_ = false;
};

}  // namespace notes
