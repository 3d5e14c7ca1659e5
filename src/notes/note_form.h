#pragma once
// The note form that every live note kind shares (delivery notes, stock-in note, stocktaking
// gain and loss notes): a note page with the customer look-up, the note-level boxes, five note
// lines with their pickers, the total and its capitals, and a settings page for the print
// settings; a print command that checks the whole note, prints it, and then books the stock and
// saves the note's rows in one transaction.
//
// A kind is a NoteKind (title, tables, picker and its keys, settings file and prefix, stock
// engine, printed page, required boxes) plus the few behaviours its own class adds.
//
// Box names are those of the note forms' description and the same on every kind: Text3 customer,
// Text25 own company, Text103 maker, Text32 date, Text36 remark, Text49 number shown, Text42
// system number (hidden), Text2 last saved system number (hidden), Text58 stock of the line being
// checked (hidden), Text74 maker choice (hidden), Text98 capitals, Text99 total, Text29 customer
// search, DataGrid1 customers, Command8/5/4 search by initials / by name / refresh, Command16
// print, Command7 exit, Command10/11 settings 修改/保存, Option1/2 maker choice.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "shared/note_lines.h"
#include "shared/page_layout.h"
#include "shared/print_settings.h"
#include "shared/save_note_lines.h"
#include "shared/stock_booking.h"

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

enum class StockEngine { None, Out };

// A box the print command requires: when its text is empty, `message` is shown (title "信息提示")
// and the focus goes to `focus`.
struct RequiredBox {
  QString box, message, focus;
};

struct NoteKind {
  QString formName;  // "stjyx2"
  QString caption;
  int clientWidth = 12000, clientHeight = 9135;  // twips
  std::vector<ui::Control> controls;
  QString noteName;  // how messages name the note ("送货单")

  // Tables: the own company, the customers, the note lines and the inventory of one file.
  QString dbFile;
  QString lineTable = QStringLiteral("ckb");
  StockEngine stock = StockEngine::Out;

  // Print settings: the file, the key prefix, and where the settings page and the note page show
  // them. Text fields as (box, suffix); offsets are shown in millimetres.
  QString settingsFile = QStringLiteral("tjyx8.ini");
  QString settingsPrefix = QStringLiteral("gs4");
  std::vector<std::pair<QString, QString>> settingsTexts;
  std::vector<std::pair<QString, QString>> settingsOffsets;
  QString fontSizeBox = QStringLiteral("Combo1");
  QString makerFlagBox = QStringLiteral("Text74");
  QString defaultRemarkField = QStringLiteral("Text48");  // settings field of the default remark
  QStringList settingsFields;  // disabled on activation, enabled by 修改, disabled by 保存
  // Boxes of the note page that show (and print) a text setting, as (box, suffix).
  std::vector<std::pair<QString, QString>> noteTexts;

  // The note lines and the picker that fills them, with one key per line.
  std::vector<shared::LineBoxes> lines = shared::standardNoteLines();
  std::function<void(const QString& key)> openPicker;
  QStringList pickerKeys;

  // The print command.
  QString confirmTitle;
  std::vector<RequiredBox> required;
  QString paymentBox;  // saved as fkfs; empty: the column holds "fkfs"
  QString jobName;
  shared::PageLayout page;
};

class NoteForm : public ui::Form {
  Q_OBJECT
 public:
  explicit NoteForm(NoteKind kind);
  ~NoteForm() override;

  // The form's steps, by the names of the form's description.
  void LoadCurrentRecords();
  void LoadPrintSettings();
  void SavePrintSettings();      // settings 保存 (Command11)
  void enableSettings(bool on);  // settings 修改 (Command10) and activation
  void Command16_Click();        // print, book and save the note
  void Command7_Click();         // exit

 protected:
  void load() override;
  void activate() override;

  // --- steps the kinds' own commands reuse ----------------------------------------------
  // The note's date and default remark, at load and after each saved note.
  void startNote();
  // The data sources are open; otherwise says so.
  bool checkOpened();
  // The date box holds a date (yyyy-MM-dd); otherwise says so and puts the focus there.
  bool checkDate();
  // No filled line stands beyond the lines the note takes; otherwise says so.
  bool checkStrayLines();
  // Prints `page` with the current offsets; on failure says so and returns false.
  bool printPage(const shared::PageLayout& page);
  // Books `plan` and saves the taken lines in one transaction; on failure says so, leaves the
  // tables as they were and returns false.
  bool bookAndSave(const shared::StockOutPlan& plan, const shared::NoteHeader& header);
  // After a saved note: the lines emptied, the numbers advanced, date and remark filled again.
  void finishNote();
  // The note-wide columns of the rows to save; `payment` is saved as fkfs.
  shared::NoteHeader noteHeader(const QString& payment) const;
  // The boxes of the lines the note takes.
  std::vector<shared::SavedLine> takenLines() const;
  void failure(const QString& what, const QString& detail);

  db::Database& database() { return *db_; }

 private:
  void openDataSources();
  // The note rows (at their last row) and the inventory; reopenLists() reads them again after a
  // write and lets a failure pass.
  void openLists();
  void reopenLists();
  bool runStockOut(shared::StockOutPlan& plan);

  NoteKind kind_;
  shared::PrintSettings settings_;
  shared::NoteLineBlock block_;
  std::shared_ptr<db::Database> db_;
  std::unique_ptr<db::DataSource> company_, customers_, noteRows_, stock_;
  std::unique_ptr<shared::CustomerLookup> lookup_;
  ui::DataSourceModel* customerModel_ = nullptr;
  bool opened_ = false;
};

// The line rows of a note page with the common geometry: five rows of a picker button "··" and
// seven boxes, row k at firstTop + 360 × (k − 1), plus each row's two hidden boxes.
std::vector<ui::Control> noteLineControls(const QString& parent, int firstTop,
                                          const std::vector<shared::LineBoxes>& lines);

}  // namespace notes
