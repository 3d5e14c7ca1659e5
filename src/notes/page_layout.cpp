/*
 * Turns a page held as data into calls on a printer. The builders make text items tagged with a
 * source, and pageValue later goes by that tag to fetch the words from the item itself, the note
 * or the settings. drawPage places rules and texts, handNoteOver wraps one drawPage per copy in a
 * print job and ends it, and printNote adds what the user is told.
 */
#include "notes/page_layout.h"

#include <iterator>

#include "platform/print/printer.h"
#include "platform/ui/print_end.h"

namespace notes {

// Gives a pointer to a member and not a value, so one shared page can be applied to the header of
// whichever note is being printed. A new NoteField needs its case here, because pageValue applies
// the result without testing it for null.
QString NoteHeader::*headerField(NoteField field) {
  switch (field) {
    case NoteField::Company: return &NoteHeader::company;
    case NoteField::SystemNumber: return &NoteHeader::systemNumber;
    case NoteField::Number: return &NoteHeader::number;
    case NoteField::Customer: return &NoteHeader::customer;
    case NoteField::Date: return &NoteHeader::date;
    case NoteField::Capitals: return &NoteHeader::capitals;
    case NoteField::Total: return &NoteHeader::total;
    case NoteField::Remark: return &NoteHeader::remark;
    case NoteField::Maker: return &NoteHeader::maker;
  }
  return nullptr;
}

namespace {
// Positions reach the printer as single-precision numbers.
double single(double v) { return double(float(v)); }

QString columnValue(LineColumn column, const NoteLine& l) {
  switch (column) {
    case LineColumn::ItemNumber: return l.hh;
    case LineColumn::NameAndSpecification:
      return l.nameAndSpecification;
    case LineColumn::Unit: return l.unit;
    case LineColumn::Quantity: return l.qty;
    case LineColumn::UnitPrice: return l.price;
    case LineColumn::Amount: return l.amount;
    case LineColumn::Remark: return l.remark;
  }
  return QString();
}
}  // namespace

// Leaves the source at its default, Literal. The other builders start from this one and then
// change the source, which also changes what `text` means.
PageText literalText(double x, double y, double size, const QString& text) {
  PageText t;
  t.x = x;
  t.y = y;
  t.size = size;
  t.text = text;
  return t;
}

PageText fieldText(double x, double y, double size, NoteField field) {
  PageText t = literalText(x, y, size, QString());
  t.source = PageText::Source::Field;
  t.field = field;
  // Both numbers are marked, so a print without the number drops the system number as well.
  t.isNumber = field == NoteField::SystemNumber || field == NoteField::Number;
  return t;
}

PageText lineText(double x, double y, double size, int line, LineColumn column) {
  PageText t = literalText(x, y, size, QString());
  t.source = PageText::Source::Line;
  t.line = line;
  t.column = column;
  return t;
}

PageText extraText(double x, double y, double size, const QString& name) {
  PageText t = literalText(x, y, size, name);
  t.source = PageText::Source::Extra;
  return t;
}

PageText settingText(double x, double y, double size, const QString& suffix) {
  PageText t = literalText(x, y, size, suffix);
  t.source = PageText::Source::Setting;
  return t;
}

QStringList pageKeys(const PageLayout& page) {
  QStringList keys{page.offsetXKey, page.offsetYKey};
  for (const PageText& t : page.texts) {
    keys << t.sizeKey << t.xKey << t.yKey;
    if (t.source == PageText::Source::Setting) keys << t.text;
  }
  // Items without keys of their own have added empty strings, and several items may share one key.
  // A page of plain literals therefore ends up with just its two whole-print offsets.
  keys.removeAll(QString());
  keys.removeDuplicates();
  return keys;
}

PageText companyText(double x, double y) {
  PageText t = fieldText(x, y, kDefaultCompanySize, NoteField::Company);
  t.sizeKey = setting::kCompanySize;
  return t;
}

void addLineTexts(PageLayout& page, const std::vector<double>& xs, double firstY, double step,
                  double size, int lineCount) {
  static const LineColumn kColumns[] = {LineColumn::ItemNumber, LineColumn::NameAndSpecification,
                                        LineColumn::Unit,       LineColumn::Quantity,
                                        LineColumn::UnitPrice,  LineColumn::Amount,
                                        LineColumn::Remark};
  for (int k = 1; k <= lineCount; ++k) {
    for (size_t c = 0; c < xs.size() && c < std::size(kColumns); ++c) {
      page.texts.push_back(lineText(xs[c], firstY + step * double(k - 1), size, k, kColumns[c]));
    }
  }
}

QString pageValue(const PageText& t, const Note& note, const PrintSettings& settings) {
  switch (t.source) {
    case PageText::Source::Literal: return t.text;
    case PageText::Source::Field: return note.header.*headerField(t.field);
    case PageText::Source::Line:
      return t.line >= 1 && t.line <= int(note.lines.size())
                 ? columnValue(t.column, note.lines[size_t(t.line - 1)])
                 : QString();
    case PageText::Source::Extra: return note.extras.value(t.text);
    case PageText::Source::Setting: return settings.text(t.text);
  }
  return QString();
}

void drawPage(print::Printer& printer, const PageLayout& page, const Note& note,
              const PrintSettings& settings, double shiftY, bool withNumber) {
  const double offsetX = settings.twips(page.offsetXKey);
  // The shift belongs to this copy and not to the settings, so it goes into the drawing offset but
  // is left out of the move reported to the printer below.
  const double offsetY = settings.twips(page.offsetYKey) + shiftY;
  // What lands beyond the paper is told with the whole-print offsets that would bring it in.
  printer.setPrintMove({.group = QStringLiteral("整体调整"),
                        .across = QStringLiteral("左右"),
                        .down = QStringLiteral("上下"),
                        .x = offsetX,
                        .y = settings.twips(page.offsetYKey)});
  for (const PageRule& r : page.rules) {
    printer.line(single(r.x1 + offsetX), single(r.y1 + offsetY), single(r.x2 + offsetX),
                 single(r.y2 + offsetY));
  }
  for (const PageText& t : page.texts) {
    if (t.isNumber && !withNumber) continue;
    // An item without a key of its own adds nothing here. With base 456, a whole-print offset of
    // 100 and an own offset of -20, the item prints at 536; the sum is narrowed to single
    // precision only afterwards.
    const double x = t.x + offsetX + (t.xKey.isEmpty() ? 0.0 : settings.twips(t.xKey));
    const double y = t.y + offsetY + (t.yKey.isEmpty() ? 0.0 : settings.twips(t.yKey));
    // Position and size are set anew for each item, so none depends on where the one before it
    // left the printer.
    printer.setCurrentX(single(x));
    printer.setCurrentY(single(y));
    printer.setFontSize(single(t.sizeKey.isEmpty() ? t.size : settings.fontSize(t.sizeKey, t.size)));
    printer.print(pageValue(t, note, settings));
  }
}

// The one shift of 0 is what makes the copy: with an empty copyShifts, handNoteOver would draw
// nothing and still end the document.
PrintVariant singleCopy() {
  return {.withNumber = true, .copyShifts = {0}, .end = PrintVariant::End::Document};
}

NotePrint handNoteOver(const QString& jobName, const PageLayout& page, const Note& note,
                       const PrintSettings& settings, const PrintVariant& variant,
                       const print::Printer::JobNoted& noted, const print::Printer::FileNoted& fileNoted,
                       const QString& documentName) {
  NotePrint ended;
  ended.job = print::newJob(jobName);
  print::Printer& printer = *ended.job;
  // The callbacks and the document name go in before the first drawing call, so they are in place
  // for whatever the printer does from then on.
  if (noted) printer.noteJobWith(noted);
  if (fileNoted) printer.noteFileWith(fileNoted);
  printer.nameDocument(documentName);
  // No page is started between copies, so the shifts {0, 7980} put the same note twice on one
  // sheet.
  for (double shift : variant.copyShifts) {
    drawPage(printer, page, note, settings, shift, variant.withNumber);
  }
  if (variant.end == PrintVariant::End::NewPage) printer.newPage();
  // Both must agree before the note counts as handed over: endDoc has to succeed, and the printer
  // must not report a failure after it. The details below are read only otherwise, so on success
  // they keep their defaults of false and empty.
  ended.handedOver = printer.endDoc() && !printer.failed();
  if (!ended.handedOver) {
    ended.error = printer.lastError();
    ended.mayHavePrinted = printer.mayPrintAnyway();
    ended.leftWithoutDocument = printer.leftWithoutDocument();
  }
  return ended;
}

bool printNote(const QString& jobName, const PageLayout& page, const Note& note,
               const PrintSettings& settings, const PrintVariant& variant, QString* error,
               bool* mayHavePrinted) {
  const NotePrint ended = handNoteOver(jobName, page, note, settings, variant);
  // Written on either outcome, whereas `error` is left untouched on success.
  if (mayHavePrinted) *mayHavePrinted = ended.mayHavePrinted;
  if (!ended.handedOver) {
    if (error) *error = ended.error;
    return false;
  }
  // The job is owned by `ended` and goes when this function returns, so what it has to tell must
  // be told here.
  ui::tellPrintEnded(*ended.job, QString(), QStringLiteral("提示"));
  return true;
}

}  // namespace notes
