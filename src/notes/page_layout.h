#pragma once
// Printed notes as data: ruled lines and text items at base positions in twips from the top-left
// corner of the printable area, and one print routine that draws a note on them.
//
// A text item is a literal, a field of the note's header, a box of one of the note's lines, or a
// further text of the note (Note::extras). Every position is its base plus the whole-print
// offsets of the print settings, plus the item's own offsets where it names settings keys of its
// own (the pre-printed note); the company name and any item that names a size key print at the
// size that key holds.
#include <QString>
#include <memory>
#include <vector>

#include "notes/note.h"
#include "notes/print_settings.h"
#include "platform/print/printer.h"

namespace notes {

struct PageRule {
  double x1, y1, x2, y2;
};

enum class NoteField { Company, SystemNumber, Number, Customer, Date, Capitals, Total, Remark, Maker };
// The header field a NoteField names.
QString NoteHeader::*headerField(NoteField field);
enum class LineColumn {
  ItemNumber,
  NameAndSpecification,
  Unit,
  Quantity,
  UnitPrice,
  Amount,
  Remark
};

struct PageText {
  enum class Source { Literal, Field, Line, Extra, Setting };
  double x = 0, y = 0;
  double size = 12;  // points, unless `sizeKey` names a setting
  Source source = Source::Literal;
  QString text;  // Literal: the text; Extra: the name of the extra; Setting: the settings suffix
  NoteField field = NoteField::Company;
  int line = 0;  // Line: 1-based; a line the note does not have prints empty
  LineColumn column = LineColumn::ItemNumber;
  QString sizeKey;       // a settings suffix whose value is the size (the company name's)
  QString xKey, yKey;    // settings suffixes of the item's own offsets (twips), added to the rest
  bool isNumber = false;  // left out by a print without the note number
};

struct PageLayout {
  std::vector<PageRule> rules;
  std::vector<PageText> texts;
  // The settings suffixes of the whole-print offsets (twips), both named by every page
  // (setting::kOffsetX and kOffsetY but on the pre-printed note); a form refuses a page without.
  QString offsetXKey, offsetYKey;
};

PageText literalText(double x, double y, double size, const QString& text);
PageText fieldText(double x, double y, double size, NoteField field);
PageText lineText(double x, double y, double size, int line, LineColumn column);
PageText extraText(double x, double y, double size, const QString& name);
// A text setting of the print settings (a side text), by its suffix; empty when not set.
PageText settingText(double x, double y, double size, const QString& suffix);
// The company name: the field at the size of the company-size setting.
PageText companyText(double x, double y);

// Adds the texts of `lineCount` note lines: line k (from 1) at y = firstY + step × (k − 1), its
// seven columns at the positions `xs` from left to right, all at `size` points.
void addLineTexts(PageLayout& page, const std::vector<double>& xs, double firstY, double step,
                  double size, int lineCount);

// The text an item prints for a note (a setting's text from `settings`).
QString pageValue(const PageText& text, const Note& note, const PrintSettings& settings);

// The settings suffixes a page uses: the whole-print offsets, the items' own offsets and sizes,
// the settings it prints.
QStringList pageKeys(const PageLayout& page);

// Draws the rules, then the texts, in their order, `shiftY` twips lower than their bases: for
// each text the current x and y are set (worked out in double precision, handed over in single
// precision), then the font size, then the text is printed. Neither ends the document nor starts
// a page. Items marked as the number are left out when `withNumber` is false.
void drawPage(print::Printer& printer, const PageLayout& page, const Note& note,
              const PrintSettings& settings, double shiftY = 0, bool withNumber = true);

// How one print command prints its page. Every field is named where a variant is made; most
// commands take singleCopy().
struct PrintVariant {
  bool withNumber;
  // One copy of the page per shift, in order, each that many twips below the page's place: {0}
  // one copy, {0, 7980} an upper and a lower copy on one sheet.
  std::vector<double> copyShifts;
  enum class End { Document, NewPage } end;
};

// The page once, with the note's number, the document ended after it.
PrintVariant singleCopy();

// A note's print job once it has ended.
struct NotePrint {
  // The job, kept so that what it leaves to tell (print::endOfPrintText: where its PDF in place
  // of a printer is, what became of it at the printer, which is waited for) can be told once the
  // note is stored.
  std::unique_ptr<print::Printer> job;
  // The printer has the note: the job was handed over, or its PDF in place of a printer was
  // written whole and checked.
  bool handedOver = false;
  // Not handed over as far as the program knows, but the printer may print it all the same (the
  // print service stopped answering once it had been sent the note).
  bool mayHavePrinted = false;
  // Not handed over, its sending broken off, and its job not canceled (print::Printer::
  // leftWithoutDocument): it cannot print, and a page that comes out all the same is void.
  bool leftWithoutDocument = false;
  QString error;  // why not, for the user
};

// Prints a note as one print job named `jobName`: the page once per copy shift, a new page where
// the variant ends with one, and always the end of the document, so that the job reaches the
// printer. Says nothing, and does not wait for what becomes of the job once handed over: a note
// form stores the note first, then tells the end of the job (ui::tellPrintEnded).
// `noted`, when given, is told the job's queue and id as soon as the print service names it
// (print::Printer::noteJobWith); `fileNoted` the file a print in place of a printer goes to,
// before it is written (print::Printer::noteFileWith); `documentName` the name its document goes
// to the print service under (print::Printer::nameDocument).
NotePrint handNoteOver(const QString& jobName, const PageLayout& page, const Note& note,
                       const PrintSettings& settings, const PrintVariant& variant,
                       const print::Printer::JobNoted& noted = {},
                       const print::Printer::FileNoted& fileNoted = {}, const QString& documentName = {});

// The same for a print that stores nothing (a reprint), which tells what there is to tell at
// once (where its PDF in place of a printer is, a printer that stopped or dropped the job after
// taking it). False when the printer failed; `error` then receives its message, and
// `mayHavePrinted` (when given) whether the printer may print the job all the same.
bool printNote(const QString& jobName, const PageLayout& page, const Note& note,
               const PrintSettings& settings, const PrintVariant& variant, QString* error,
               bool* mayHavePrinted = nullptr);

}  // namespace notes
