#pragma once
// The note form that every live note kind shares (delivery notes, stock-in notes, stocktaking
// gain and loss notes): a note page with the customer look-up, the note-level boxes, the note
// lines with their pickers, the total and its capitals, and a settings page for the print
// settings; a print command that checks the whole note, reads it from the boxes once into a Note,
// plans its stock booking, prints it, and then books the stock and saves the note's rows in one
// transaction.
//
// A kind is a NoteKind (title, controls, the names of its boxes and buttons, tables, numbering,
// picker and its keys, settings file and prefix, stock engine, printed page) plus the few
// behaviours its own class adds. Every control name the form uses comes from the kind; a kind
// that names a control its table lacks is refused when the form is built (std::logic_error).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "notes/note.h"
#include "notes/note_controls.h"
#include "notes/note_lines.h"
#include "notes/note_picker_keys.h"
#include "notes/page_layout.h"
#include "notes/print_settings.h"
#include "notes/stock_engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace db {
class Database;
class DataSource;
}  // namespace db
namespace ui {
class DataSourceModel;
}

namespace notes {

class CustomerLookup;

// The names of the boxes and buttons the shared code uses; "" where a kind has no such control.
struct NoteBoxes {
  QString customer = QStringLiteral("Text3");
  QString company = QStringLiteral("Text25");
  QString maker = QStringLiteral("Text103");
  QString date = QStringLiteral("Text32");
  QString remark = QStringLiteral("Text36");
  QString number = QStringLiteral("Text49");        // the number shown (saved as shdhm)
  QString systemNumber = QStringLiteral("Text42");  // the system number (printed, shdxtbh)
  QString lastNumber = QStringLiteral("Text2");     // the last saved note's number (hidden)
  QString stock = QStringLiteral("Text58");         // the stock of the line being checked
  QString capitals = QStringLiteral("Text98");
  QString total = QStringLiteral("Text99");
  QString search = QStringLiteral("Text29");
  QString customerGrid = QStringLiteral("DataGrid1");
  QString findByInitials = QStringLiteral("Command8");
  QString findByName = QStringLiteral("Command5");
  QString refresh = QStringLiteral("Command4");
  QString print = QStringLiteral("Command16");
  QString exit = QStringLiteral("Command7");
  QString editSettings = QStringLiteral("Command10");
  QString saveSettings = QStringLiteral("Command11");
  QString makerOn = QStringLiteral("Option1");
  QString makerOff = QStringLiteral("Option2");
  QString clearPrices;  // empties the prices, amounts, total and capitals ("" : none)
};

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
struct RecordCopy {
  NoteSource source;
  QString column;
  QString box;
};

// One print command of a kind: its button, its question's title, whether it checks the required
// boxes, the stock engine, the page and how it is printed, whether the payment method is saved.
struct PrintCommand {
  QString button;
  QString confirmTitle;
  bool checksRequired = true;
  const StockEngine* stock = &stockOut();
  PageLayout page;
  PrintVariant variant;
  bool savesPayment = true;
};

struct NoteKind {
  QString formName;  // "stjyx2"
  QString caption;
  int clientWidth = 12000, clientHeight = 9135;  // twips
  std::vector<ui::Control> controls;
  QString noteName;  // how messages name the note ("送货单")
  NoteBoxes boxes;

  // Tables: the own company, the customers, the note lines and the inventory of one file.
  QString dbFile;
  QString lineTable = QStringLiteral("ckb");
  // The column of the note rows' last row whose number the next note continues.
  QString numberColumn = QStringLiteral("shdxtbh");
  // The current records copied into boxes (LoadCurrentRecords); empty: the note rows' number
  // column into lastNumber, the customer's gsmc, the own company's lxr and gsmc into maker and
  // company, the inventory's sl into stock (each where the kind has the box).
  std::vector<RecordCopy> currentRecords;
  // Whether the inventory stands on its last row when the form opens (otherwise its first).
  bool stockAtLastRow = false;
  // What every saved row carries as its state and in dz.
  QString state = QStringLiteral("已打印");
  QString dz = QStringLiteral("dz");

  // Print settings: the file, the key prefix, the settings tab's fields.
  QString settingsFile = QStringLiteral("tjyx8.ini");
  QString settingsPrefix = QStringLiteral("gs4");
  QStringList settingsSuffixes = printSettingSuffixes();
  SettingsFields settings = settingsTabFields();

  // The note lines and the picker that fills them, with one key per line.
  std::vector<LineBoxes> lines = standardNoteLines();
  std::function<void(const QString& key)> openPicker;
  QStringList pickerKeys;
  PickerTakes pickerTakes;
  std::vector<PickerCheck> pickerChecks;
  // Enter in line 1's quantity keeps the focus there (the quantities of lines 2 to 5 pass it on
  // to their unit price).
  bool firstQuantityKeepsFocus = false;

  // The print command of the print button (boxes.print), its required boxes, the box whose text
  // is saved as the payment method ("" : the column holds "fkfs"), the print job's name, and
  // further boxes whose texts the page prints (Note::extras).
  PrintCommand print;
  std::vector<RequiredBox> required;
  QString paymentBox;
  QString jobName;
  QStringList printedBoxes;
};

// The note-wide boxes of `form` named in `boxes` (a name left empty gives an empty text): what a
// note form reads into a Note, and what a reprint form's note view reads back before printing.
NoteHeader readHeader(const ui::Form& form, const NoteBoxes& boxes);

// The controls of `kind`'s table that it names but lacks (empty when it is sound).
QStringList missingControls(const NoteKind& kind, const ui::Form& built);

// The keys a kind writes into its picker (for pickers::declareCallerKeys).
std::vector<pickers::CallerKey> callerKeys(const NoteKind& kind);

class NoteForm : public ui::Form {
  Q_OBJECT
 public:
  explicit NoteForm(NoteKind kind);
  ~NoteForm() override;

  // The form's steps, by the names of the form's description.
  void LoadCurrentRecords();
  void LoadPrintSettings();
  void SavePrintSettings();      // settings 保存
  void enableSettings(bool on);  // settings 修改 and activation
  void printAndSave();           // the print button: print, book and save the note
  void Command7_Click();         // exit

  // The note as the boxes hold it now: the header and the lines the note takes; the payment
  // method where `withPayment` and the kind has one.
  Note readNote(bool withPayment = true) const;

 protected:
  void load() override;
  void activate() override;

  // A further print command on its own button (the hidden compact print of format two).
  void addPrintCommand(const PrintCommand& command);
  // Runs a print command: the question, the checks, the stock plan, the print, then the booking
  // and the saving in one transaction, and the next note.
  void runPrint(const PrintCommand& command);

  // --- steps the kinds' own commands reuse ----------------------------------------------
  // The note's date and default remark, at load and after each saved note.
  void startNote();
  // The data sources are open; otherwise says so.
  bool checkOpened();
  // The date box holds a date (yyyy-MM-dd); otherwise says so and puts the focus there.
  bool checkDate();
  // No filled line stands beyond the lines the note takes; otherwise says so.
  bool checkStrayLines();
  // Every quantity, unit price and amount of the lines the note takes reads as a finite number;
  // otherwise says so and puts the focus on the box.
  bool checkNumbers();
  // After a saved note: the lines emptied, the numbers advanced, date and remark filled again.
  void finishNote();
  void failure(const QString& what, const QString& detail);

 private:
  void openDataSources();
  // The note rows (at their last row) and the inventory; reopenLists() reads them again after a
  // write and lets a failure pass.
  void openLists();
  void reopenLists();
  bool checkRequired();
  bool checkBox(const RequiredBox& required);
  bool planStock(const StockEngine& engine, const Note& note, StockPlan& plan);
  bool bookAndSave(const StockEngine& engine, const StockPlan& plan, const Note& note);
  const db::DataSource* source(NoteSource s) const;
  void setBox(const QString& box, const QString& text);

  NoteKind kind_;
  std::vector<PrintCommand> extraCommands_;
  PrintSettings settings_;
  NoteLineBlock block_;
  std::shared_ptr<db::Database> db_;
  std::unique_ptr<db::DataSource> company_, customers_, noteRows_, stock_;
  std::unique_ptr<CustomerLookup> lookup_;
  ui::DataSourceModel* customerModel_ = nullptr;
  bool opened_ = false;
};

}  // namespace notes
