/*
 * Moves note lines between a form's boxes and NoteLine values, computes amounts and totals, and
 * decides which lines belong to the note. Once wire() has run, the figures follow each other by
 * change events: a quantity or price writes its line's amount, an amount writes the total, and the
 * total writes the capitals. Writes that touch many boxes set quiet_ first, which holds back the
 * line and total steps but not the capitals. The same taken-line count serves both the lines the
 * note keeps and the search for a stray line behind a gap.
 */
#include "notes/note_lines.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/numtext.h"
#include "platform/ui/form.h"
#include "shared/amount_in_capitals.h"
#include "shared/pinyin.h"

namespace notes {

const std::vector<LineBoxes>& standardNoteLines() {
  // The strings fill the members of LineBoxes by position, so a change to the order of those
  // members must be repeated in every row here.
  static const std::vector<LineBoxes> lines{
      {"Command1", "Text6", "Text8", "Text67", "Text9", "Text10", "Text11", "Text12", "Text37",
       "Text38", "", ""},
      {"Command3", "Text14", "Text15", "Text100", "Text16", "Text17", "Text18", "Text19", "Text39",
       "Text40", "", ""},
      {"Command6", "Text21", "Text22", "Text101", "Text23", "Text24", "Text26", "Text27", "Text41",
       "Text43", "", ""},
      {"Command9", "Text31", "Text70", "Text102", "Text71", "Text72", "Text75", "Text76", "Text44",
       "Text45", "", ""},
      {"Command15", "Text78", "Text79", "Text104", "Text80", "Text81", "Text82", "Text83", "Text46",
       "Text47", "", ""},
  };
  return lines;
}

QStringList LineBoxes::hidden() const {
  QStringList boxes;
  for (const QString* box : {&hiddenName, &hiddenSpecification, &hiddenInitials}) {
    if (!box->isEmpty()) boxes << *box;
  }
  return boxes;
}

std::vector<LineBoxes> linesWithInitials() {
  std::vector<LineBoxes> lines = standardNoteLines();
  const char* initials[] = {"Text62", "Text68", "Text73", "Text77", "Text84"};
  // The loop runs over the lines, not over the names, so the array needs at least one entry per
  // standard line. Only the copy is changed; the shared static table stays as it is.
  for (size_t k = 0; k < lines.size(); ++k) lines[k].hiddenInitials = QString::fromLatin1(initials[k]);
  return lines;
}

bool NoteLine::filled() const {
  // A quantity or price of "0" is text and makes the line filled, while an amount counts only when
  // its number is not 0.
  for (const QString* text : {&hh, &nameAndSpecification, &unit, &qty, &price, &remark}) {
    if (!text->trimmed().isEmpty()) return true;
  }
  // An amount typed by hand counts in the total and is printed, so it makes the line filled.
  return num::val(amount) != 0;
}

QString NoteLine::savedName() const { return showsPicked() ? hiddenName : nameAndSpecification; }

// Switches on the same condition as savedName(): a line that no longer shows its pick saves the
// whole typed text as the name and leaves the specification empty, so the two never mix.
QString NoteLine::savedSpecification() const {
  return showsPicked() ? hiddenSpecification : QString();
}

QString NoteLine::savedInitials() const {
  // Initials are worked out from the saved name when the text is no longer the picked one, and
  // also when the line has no initials box, which readLine() reads as empty.
  if (showsPicked() && !hiddenInitials.isEmpty()) return hiddenInitials;
  return pinyin::initials(savedName());
}

namespace {
// A result beyond a double is shown as nothing, never as an infinity's text.
QString shown(double value) { return std::isfinite(value) ? num::str(value) : QString(); }

// The text of a number box reads as 0 although it holds a number ("0", "0.0", "0箱"), rather than
// nothing or text.
bool readsAsZero(const QString& text) {
  static const QRegularExpression blanks(QStringLiteral("\\s"));
  QString digits = text;
  digits.remove(blanks);
  // Asks for a digit, after an optional sign or point, so that a text such as "箱" counts as no
  // number rather than as 0.
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d|\\.\\d)"));
  return number.match(digits).hasMatch() && num::val(text) == 0;
}
}  // namespace

QString lineAmount(const QString& quantity, const QString& unitPrice) {
  // Only two empty boxes give an empty amount. With one of them filled the product is still
  // written, so 5 with no price yet shows 0.
  if (quantity.isEmpty() && unitPrice.isEmpty()) return QString();
  return shown(num::val(quantity) * num::val(unitPrice));
}

QString noteTotal(const QStringList& amounts) {
  double sum = 0;
  bool any = false;
  for (const QString& amount : amounts) {
    if (amount.isEmpty()) continue;
    any = true;
    sum += num::val(amount);
  }
  // Keeps "no amounts at all" (empty) apart from amounts that add up to 0. For "10", "" and "2.5"
  // the sum is 12.5.
  return any ? shown(sum) : QString();
}

int takenLineCount(const std::vector<NoteLine>& lines) {
  int taken = lines.empty() ? 0 : 1;
  while (taken < int(lines.size()) && num::val(lines[size_t(taken)].deciding()) != 0) ++taken;
  return taken;
}

StrayLine findStrayLine(const std::vector<NoteLine>& lines) {
  const int taken = takenLineCount(lines);
  for (int k = taken + 1; k <= int(lines.size()); ++k) {
    if (lines[size_t(k - 1)].filled()) {
      return StrayLine{k, taken + 1, readsAsZero(lines[size_t(taken)].deciding())};
    }
  }
  return {};
}

QString strayLineMessage(const StrayLine& stray, const QString& decider) {
  // What the gap line lacks: its deciding number, or one that is not 0.
  const QString lacks = stray.zero ? QStringLiteral("%1为0").arg(decider)
                                   : QStringLiteral("没有%1").arg(decider);
  if (stray.line == stray.gap) {
    return QStringLiteral("第%1行%2：请输入%3，或清空这一行").arg(stray.line).arg(lacks, decider);
  }
  // arg() replaces every occurrence of the lowest marker left, so one call fills both places of
  // %2, and the calls must keep this order.
  return QStringLiteral("第%1行前面的第%2行%3：请先填好第%2行，或把第%1行移到前面")
      .arg(stray.line)
      .arg(stray.gap)
      .arg(lacks);
}

QString decidingCaption(const LineBoxes& line) {
  const QString& box = line.decidingBox();
  if (box == line.price) return QStringLiteral("单价");
  if (box == line.amount) return QStringLiteral("金额");
  return QStringLiteral("数量");
}

NoteLineBlock::NoteLineBlock(ui::Form& form, std::vector<LineBoxes> lines, QString totalBox,
                             QString capitalsBox)
    : form_(form),
      lines_(std::move(lines)),
      total_(std::move(totalBox)),
      capitals_(std::move(capitalsBox)) {}

void NoteLineBlock::wire() {
  for (int k = 1; k <= count(); ++k) {
    const LineBoxes& b = boxes(k);
    // The handlers hold `this` and a copy of k, so the block must stay at its address for as long
    // as the form can call them.
    form_.onChange(b.qty, [this, k] { recomputeLine(k); });
    form_.onChange(b.price, [this, k] { recomputeLine(k); });
    form_.onChange(b.amount, [this] { recomputeTotal(); });
  }
  form_.onChange(total_,
                 [this] { form_.setText(capitals_, shared::AmountInCapitals(form_.text(total_))); });
}

std::vector<QStringList> NoteLineBlock::enterChains(bool firstQuantityKeepsFocus) const {
  std::vector<QStringList> chains;
  for (const LineBoxes& b : lines_) {
    if (!b.picker.isEmpty()) chains.push_back({b.hh, b.picker});
    chains.push_back({b.nameAndSpecification, b.unit, b.qty, b.price});
    if (firstQuantityKeepsFocus && &b == &lines_.front()) chains.back().removeLast();
  }
  return chains;
}

NoteLine readLine(const ui::Form& form, const LineBoxes& b) {
  auto textOf = [&form](const QString& box) { return box.isEmpty() ? QString() : form.text(box); };
  NoteLine l{form.text(b.hh),
             form.text(b.nameAndSpecification),
             form.text(b.unit),
             form.text(b.qty),
             form.text(b.price),
             form.text(b.amount),
             form.text(b.remark),
             textOf(b.hiddenName),
             textOf(b.hiddenSpecification),
             textOf(b.hiddenInitials),
             QString()};
  if (!b.decider.isEmpty()) {
    l.decider = form.text(b.decider);
    // A null decider means that the line has no deciding box; an empty box is therefore stored as
    // empty but not null.
    if (l.decider.isNull()) l.decider = QStringLiteral("");
  }
  return l;
}

void showLines(ui::Form& form, const std::vector<LineBoxes>& boxes,
               const std::vector<NoteLine>& shown) {
  for (size_t k = 0; k < boxes.size(); ++k) {
    const LineBoxes& b = boxes[k];
    // Boxes beyond the given lines get a blank line, so nothing from an earlier note stays in
    // them.
    const NoteLine l = k < shown.size() ? shown[k] : NoteLine{};
    const std::pair<const QString*, const QString*> boxTexts[] = {
        {&b.hh, &l.hh},
        {&b.nameAndSpecification, &l.nameAndSpecification},
        {&b.unit, &l.unit},
        {&b.qty, &l.qty},
        {&b.price, &l.price},
        {&b.amount, &l.amount},
        {&b.remark, &l.remark},
        {&b.hiddenName, &l.hiddenName},
        {&b.hiddenSpecification, &l.hiddenSpecification},
        {&b.hiddenInitials, &l.hiddenInitials}};
    for (const auto& [box, text] : boxTexts) {
      if (!box->isEmpty()) form.setText(*box, *text);
    }
  }
}

NoteLine NoteLineBlock::line(int k) const { return readLine(form_, boxes(k)); }

std::vector<NoteLine> NoteLineBlock::lines() const {
  std::vector<NoteLine> all;
  for (int k = 1; k <= count(); ++k) all.push_back(line(k));
  return all;
}

std::vector<NoteLine> NoteLineBlock::takenLines() const {
  std::vector<NoteLine> all = lines();
  all.resize(size_t(takenLineCount(all)));
  return all;
}

void NoteLineBlock::clear() {
  quiet_ = true;
  for (const LineBoxes& b : lines_) {
    for (const QString& box : b.visible()) form_.setText(box, QString());
    for (const QString& box : b.hidden()) form_.setText(box, QString());
  }
  quiet_ = false;
  form_.setText(capitals_, QString());
  // A total that held a value sends its change (the capitals of an empty total, "整"); a total
  // that was empty already sends none, and the capitals stay empty.
  form_.setText(total_, QString());
}

void NoteLineBlock::clearPrices() {
  quiet_ = true;
  for (const LineBoxes& b : lines_) {
    form_.setText(b.price, QString());
    form_.setText(b.amount, QString());
  }
  quiet_ = false;
  // The total goes first because its change writes the capitals; emptying them afterwards leaves
  // both boxes empty, unlike in clear().
  form_.setText(total_, QString());
  form_.setText(capitals_, QString());
}

void NoteLineBlock::show(const std::vector<NoteLine>& shown, Amounts amounts) {
  quiet_ = true;
  showLines(form_, lines_, shown);
  quiet_ = false;
  for (int k = 1; k <= count() && amounts == Amounts::FollowQuantityAndPrice; ++k) {
    const LineBoxes& b = boxes(k);
    // A line with neither quantity nor price keeps the amount it was given, such as one typed by
    // hand.
    if (!form_.text(b.qty).isEmpty() || !form_.text(b.price).isEmpty()) recomputeLine(k);
  }
  // Needed in either mode, since the amounts written while quiet_ was set did not reach the total.
  recomputeTotal();
}

void NoteLineBlock::recomputeLine(int k) {
  if (quiet_) return;
  const LineBoxes& b = boxes(k);
  // Replaces an amount typed by hand as soon as the line's quantity or price changes.
  form_.setText(b.amount, lineAmount(form_.text(b.qty), form_.text(b.price)));
}

void NoteLineBlock::recomputeTotal() {
  if (quiet_) return;
  QStringList amounts;
  bool beyond = false;
  for (const LineBoxes& b : lines_) {
    amounts << form_.text(b.amount);
    // A line whose product lies beyond a double shows no amount; the note then shows no total
    // rather than the total of the other lines.
    const double product = num::val(form_.text(b.qty)) * num::val(form_.text(b.price));
    // An amount typed by hand on such a line is not empty, so the total is then shown and includes
    // it.
    beyond = beyond || (amounts.back().isEmpty() && !std::isfinite(product));
  }
  form_.setText(total_, beyond ? QString() : noteTotal(amounts));
}

}  // namespace notes
