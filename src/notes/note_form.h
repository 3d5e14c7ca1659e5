#pragma once
// The note form that every live note kind shares (delivery notes, stock-in notes, stocktaking
// gain and loss notes): a note page with the customer look-up, the note-level boxes, the note
// lines with their pickers, the total and its capitals, and a settings page for the print
// settings; a print command that checks the whole note, reads it from the boxes once into a Note,
// plans its stock booking, prints it, and then books the stock and saves the note's rows in one
// transaction, all before the end of the print is told.
//
// A kind is a NoteKind (title, controls, the names of its boxes and buttons, tables, numbering,
// picker and its keys, settings file and prefix, stock engine, printed page) plus the few
// behaviours its own class adds. Every control name the form uses comes from the kind; a kind
// that names a control its table lacks, gives a control two roles, or books stock without a stock
// table is refused when the form is built (platform::ProgramError).
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

#include "notes/kind_check.h"
#include "notes/note.h"
#include "notes/note_controls.h"
#include "notes/note_lines.h"
#include "notes/note_picker_keys.h"
#include "notes/page_layout.h"
#include "notes/print_settings.h"
#include "notes/print_targets.h"
#include "notes/stock_engine.h"
#include "platform/ui/controls.h"
#include "notes/note_window.h"
#include "platform/ui/form.h"

namespace db {
class Database;
class DataSource;
}  // namespace db
namespace ui {
class DataSourceModel;
}

namespace shared {
class CustomerLookup;
}

namespace notes {

// A control a kind may lack: std::nullopt says that the kind has no such control, and only the
// code that needs the control looks at it.
using MaybeBox = std::optional<QString>;

// The note-wide boxes of a note page or a note view: what is read into a NoteHeader.
struct HeaderBoxes {
  QString customer, company, maker, date, remark;
  QString number;         // the number shown (saved as shdhm)
  MaybeBox systemNumber;  // the system number (printed, shdxtbh); a note view has none
  QString capitals, total;
};

// The names of the boxes and buttons the note form uses. Nothing is assumed: a kind names each
// one (standardNoteBoxes() are those of the five-line note pages).
struct NoteBoxes : HeaderBoxes {
  MaybeBox lastNumber;  // the last saved note's number (hidden)
  MaybeBox stock;       // the stock of the line being checked (hidden)
  QString search, customerGrid, findByInitials, findByName, refresh;
  QString print, exit, editSettings, saveSettings;
  MaybeBox makerOn, makerOff;  // the maker choice's options, which set the set's flag box
  MaybeBox clearPrices;        // empties the prices, amounts, total and capitals
};

// The boxes of the five-line note pages: Text3 customer, Text25 company, Text103 maker, Text32
// date, Text36 remark, Text49 number, Text42 system number, Text2 last number, Text58 stock,
// Text98 capitals, Text99 total, Text29 search, DataGrid1, Command8/5/4 the look-up's buttons,
// Command16 print, Command7 exit, Command10/11 the settings' 修改 and 保存, Option1/2 the maker
// choice; no clear-prices button.
NoteBoxes standardNoteBoxes();

// A box the print command requires: when its text is empty, `message` is shown (title "信息提示")
// and the focus goes to `focus`.
struct RequiredBox {
  QString box, message, focus;
};

// A box a line's picker button requires before it opens the picker (line 1-based).
struct PickerCheck {
  int line;
  RequiredBox required;
};

// The data sources of a note form, for the current-record copies.
enum class NoteSource { Company, Customers, NoteRows, Stock };

// A table and the database file that holds it.
struct TableIn {
  QString file;
  QString table;
};

// The tables of a note form, each with its file: the own company (bssz), the customers (khb),
// the note rows (ckb, rkb, shdmx) and, where the kind books stock, the inventory (kcb), which
// must then lie in the note rows' file (the booking and the rows are one transaction).
struct NoteTables {
  TableIn company, customers, noteRows;
  std::optional<TableIn> stock;
};
// The tables of the main file: bssz, khb, `noteRows` and kcb.
NoteTables mainFileTables(const QString& noteRows);
class PrintOnRecord;
struct RecordCopy {
  NoteSource source;
  QString column;
  QString box;
};

// One print command of a kind: its button, its question's title, whether it checks the required
// boxes, the stock engine (stockOut(), stockIn(), stockInKeepingRemarks() or noStock()), the page
// and how it is printed, whether the payment method is saved. Nothing is assumed: a command that
// leaves out its button, its engine, its variant or either choice is refused when the form is
// built.
struct PrintCommand {
  QString button;
  QString confirmTitle;
  std::optional<bool> checksRequired;
  const StockEngine* stock = nullptr;
  PageLayout page;
  std::optional<PrintVariant> variant;
  std::optional<bool> savesPayment;
};

struct NoteKind {
  QString formName;  // "stjyx2"
  QString caption;
  int clientWidth = 0, clientHeight = 0;  // twips, both required
  std::vector<ui::Control> controls;
  QString noteName;  // how messages name the note ("送货单")
  NoteBoxes boxes;

  NoteTables tables;
  // The column of the note rows' last row whose number the next note continues (required).
  QString numberColumn;
  // The current records copied into boxes (LoadCurrentRecords): at least one; most kinds take
  // standardRecordCopies().
  std::vector<RecordCopy> currentRecords;
  // Whether the inventory stands on its last row when the form opens (otherwise its first;
  // required).
  std::optional<bool> stockAtLastRow;
  // The maker choice: a flag of the settings set (by suffix) that decides, as the form loads,
  // whether the maker box is filled at all: read as the number 1, the own company's contact goes
  // into it at load and at every copy of the current records; otherwise it stays empty wherever
  // the form would fill it. None: the maker box is always filled.
  std::optional<QString> makerChoice;
  // What every saved row carries as its state and in dz (both required).
  QString state;
  QString dz;

  // The print settings: the kind's set (file, keys, their boxes, what Save writes).
  SettingsSet settings;

  // The note lines (at least one) and the picker that fills them, with one key per line, and
  // what a pick hands over (required).
  std::vector<LineBoxes> lines;
  std::function<void(const QString& key)> openPicker;
  QStringList pickerKeys;
  std::optional<PickerTakes> pickerTakes;
  std::vector<PickerCheck> pickerChecks;
  // Whether Enter in line 1's quantity keeps the focus there (the quantities of lines 2 to 5 pass
  // it on to their unit price; required).
  std::optional<bool> firstQuantityKeepsFocus;

  // The print command of the print button (its button boxes.print), its required boxes, the
  // box whose text is saved as the payment method (none: the column holds "fkfs"), the print
  // job's name, and further boxes whose texts the page prints (Note::extras).
  PrintCommand print;
  std::vector<RequiredBox> required;
  MaybeBox paymentBox;
  QString jobName;
  QStringList printedBoxes;
};

// The note-wide boxes of `form` (a system number the boxes lack reads empty): what a note form
// reads into a Note, and what a reprint form's note view reads back before printing.
NoteHeader readHeader(const ui::Form& form, const HeaderBoxes& boxes);

// The checks of a kind (missingControls, controlsInTwoRoles, configurationFaults, kindFaults)
// are kind_check.h's.

// The current records most kinds copy: the note rows' number column into lastNumber, the
// customer's gsmc, the own company's lxr and gsmc into maker and company, and, where the kind has
// a stock table, the inventory's sl into stock (each where the kind has the box). Takes the boxes,
// the number column and the tables `kind` has by now.
std::vector<RecordCopy> standardRecordCopies(const NoteKind& kind);

// The keys a kind writes into its picker (for pickers::declareCallerKeys); a kind that does not say
// what a pick hands over is refused (platform::ProgramError).
std::vector<pickers::CallerKey> callerKeys(const NoteKind& kind);

// Where a print command of a kind books its note; the targets of a kind's print button and of
// `further` commands (for LEDGER_PRINT_TARGETS).
PrintTarget printTarget(const NoteKind& kind, const PrintCommand& command);
std::vector<PrintTarget> printTargets(const NoteKind& kind, const std::vector<PrintCommand>& further = {});

class NoteForm : public NoteWindow {
  Q_OBJECT
 public:
  explicit NoteForm(NoteKind kind);
  ~NoteForm() override;

  // The form's steps, by the names of the form's description.
  void LoadCurrentRecords();
  void LoadPrintSettings();
  void showSettings();           // the settings boxes from the settings as held
  void SavePrintSettings();      // settings 保存
  void enableSettings(bool on);  // settings 修改 and activation
  void printAndSave();           // the print button: print, book and save the note
  void Command7_Click();         // exit

  // The note as the boxes hold it now: the header, and of `lines` (the block's lines as read,
  // NoteLineBlock::lines()) those the note takes; the payment method where `withPayment` and the
  // kind has one.
  Note readNote(std::vector<NoteLine> lines, bool withPayment) const;

 protected:
  void load() override;
  void activate() override;

  // A further print command on its own button (the hidden compact print of format two).
  void addPrintCommand(const PrintCommand& command);
  // Runs a print command: the question, the checks, the stock plan, the print, then the booking
  // and the saving in one transaction on the note rows' file, and the next note; only then the
  // end of the print is told (where its file in place of a printer is). A print that may have
  // come out though its hand-over could not be checked is saved only when the user says it came
  // out.
  void runPrint(const PrintCommand& command);

  // --- steps the kinds' own commands reuse ----------------------------------------------
  // The note's date and default remark, at load and after each saved note.
  void startNote();
  // The data sources are open; otherwise says so.
  bool checkOpened();
  // The date box holds a date (yyyy-MM-dd); otherwise says so and puts the focus there.
  bool checkDate();
  // Of `lines` (the block's lines as read): no filled line stands beyond the lines the note
  // takes; otherwise says so.
  bool checkStrayLines(const std::vector<NoteLine>& lines);
  // Every quantity, unit price and amount of the lines the note takes reads as a finite number;
  // otherwise says so and puts the focus on the box.
  bool checkNumbers(const std::vector<NoteLine>& lines);
  // The note's numbers are counted exactly: a number typed into the number box, and the system
  // number the form proposes where it is not shown; otherwise says why and what to type.
  bool checkNoteNumbers();
  // After a saved note: the lines emptied, the numbers advanced, date and remark filled again.
  void finishNote();

 private:
  // No number can be proposed after `last` (the last saved number, or one in doubt): why, and
  // what to do.
  QString noNextNumberText(const QString& last) const;

  void openDataSources();
  // The note rows (at their last row) and the inventory; reopenLists() reads them again after a
  // failed write and lets a failure pass; reopenStaleLists() reads again, the same way, those a
  // saved note changed (staleLists_), before their current records are copied.
  void openLists();
  void openList(db::DataSource& list, const QString& table, bool atLastRow);
  void reopenLists();
  void reopenStaleLists();
  bool checkRequired();
  bool checkBox(const RequiredBox& required);
  bool planStock(const StockEngine& engine, const Note& note, StockPlan& plan);
  // Asks whether the note, whose hand-over to the printer could not be checked (`why`), came out
  // of the printer: true for yes.
  bool cameOut(const Note& note, const QString& why);
  // The note as its paper names it: "送货单 №36".
  QString printedName(const Note& note) const;
  // Books the stock and saves the note's rows in one transaction; a failure ends the print's
  // record and says the printed note is void, and what its print job leaves to tell (where its
  // file in place of a printer is).
  bool bookAndSave(const StockEngine& engine, const StockPlan& plan, const Note& note,
                   const print::Printer& printed, PrintOnRecord& record);
  // The note's numbers in their boxes, shown at once (a number that gave way at the print).
  void showNumbers(const NoteHeader& header);
  // `text` with what could not be written to the print's record after the hand-over.
  static QString withTrouble(const QString& text, const PrintOnRecord& record);
  const db::DataSource* source(NoteSource s) const;
  void setBox(const MaybeBox& box, const QString& text);
  // The connection to `file`, opened on first use: one per file of the form.
  db::Database& connection(const QString& file);

  NoteKind kind_;
  std::vector<PrintCommand> extraCommands_;
  PrintSettings settings_;
  NoteLineBlock block_;
  std::map<QString, std::shared_ptr<db::Database>> connections_;
  std::unique_ptr<db::DataSource> company_, customers_, noteRows_, stock_;
  std::unique_ptr<shared::CustomerLookup> lookup_;
  ui::DataSourceModel* customerModel_ = nullptr;
  bool opened_ = false;
  struct StaleLists {
    bool noteRows = false, stock = false;
  } staleLists_;
  bool fillsMaker_ = true;  // the maker choice as loaded (NoteKind::makerChoice)
};

}  // namespace notes
