/*
 * Builds the description of one delivery note form and hands it to the shared NoteForm, which gets
 * its controls, tables, settings, line handling and printing from it. A second print command is
 * derived from the same description, differing in its button and in leaving out the number. The
 * constructor and the registered print targets both call these static functions, so a change made
 * there reaches the form and its targets alike.
 */
#include "notes/preprinted/stjyx6.h"

#include "notes/preprinted/preprinted_controls.h"
#include "notes/preprinted/preprinted_lines.h"
#include "notes/preprinted/preprinted_page.h"
#include "notes/preprinted/preprinted_settings.h"
#include "pickers/pmggxz.h"
#include "data/files.h"

namespace notes {

NoteKind Stjyx6::configuration() {
  NoteKind k;
  k.formName = QStringLiteral("stjyx6");
  k.caption = QStringLiteral("货单打印六(套打1/3)");
  k.clientWidth = kPreprintedWidth;
  k.clientHeight = kPreprintedHeight;
  k.controls = preprintedControls();
  k.noteName = QStringLiteral("送货单");

  const QString file = QString::fromLatin1(data::kPreprintDb);
  k.tables = {{file, QStringLiteral("bssz")},
              {file, QStringLiteral("khb")},
              {file, QStringLiteral("shdmx")},
              std::nullopt};
  // A print record with this column has savedNumber() return header.number; only "shdxtbh" selects
  // systemNumber.
  k.numberColumn = QStringLiteral("shdhm");
  // b refers into k, so the box changes below land in k.boxes.
  NoteBoxes& b = k.boxes = standardNoteBoxes();
  // One number box: shown, printed, saved as both numbers.
  b.number = QStringLiteral("Text42");
  b.systemNumber = b.number;
  b.stock = std::nullopt;
  b.print = QStringLiteral("Command14");
  // Receives k as filled so far, so the tables and boxes must be set above it.
  k.currentRecords = standardRecordCopies(k);
  k.stockAtLastRow = false;
  k.state = QStringLiteral("已打印");
  k.dz = QStringLiteral("dz");

  k.settings = preprintedSettingsSet();
  k.makerChoice = kPreprintedMakerKey;

  k.lines = preprintedLines();
  k.openPicker = pickers::pickProduct;
  k.pickerKeys = preprintedPickerKeys();
  k.pickerTakes = PickerTakes{.remark = false, .focusQuantity = false};
  k.firstQuantityKeepsFocus = false;

  k.print.button = b.print;
  k.print.confirmTitle = QStringLiteral("货单打印");
  k.print.checksRequired = false;
  // Only the address is kept, so the object must outlive k.
  k.print.stock = &noStock();
  k.print.page = preprintedPage();
  k.print.variant = singleCopy();
  k.print.savesPayment = false;
  k.jobName = QStringLiteral("套打送货单");
  return k;
}

PrintCommand Stjyx6::printWithoutNumber() {
  PrintCommand c = configuration().print;
  c.button = QStringLiteral("Command2");
  // Dereferences variant, so configuration() must keep setting it.
  c.variant->withNumber = false;  // otherwise as the kind prints
  return c;
}

Stjyx6::Stjyx6() : NoteForm(configuration()) { addPrintCommand(printWithoutNumber()); }

LEDGER_REGISTER_FORM(Stjyx6, "stjyx6");
LEDGER_PRINT_TARGETS(stjyx6, [] { return printTargets(Stjyx6::configuration(), {Stjyx6::printWithoutNumber()}); });

}  // namespace notes
