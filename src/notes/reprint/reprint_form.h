#pragma once
// The reprint form: finds a saved note by its number, shows it in a note view and prints it
// again. A configuration (ReprintKind) gives the window, the note-line table and its file, the
// texts of its messages, the print settings it reads and the page it prints; the forms of the
// configurations are small classes over this one.
//
// The note view is the note forms' line block without pickers: the same box names, the amounts
// following quantity and unit price, the total the sum of the amounts, the capitals the total.
// The note is read through the note store by the numeric value of its number (a text that is not
// a number finds nothing and reads nothing, or is refused as an empty box is). The grid lists the note lines of the table (after a
// find, the lines found); clicking a row shows that row's note as a find by its number does. A
// note of more lines than the view has rows is not shown: the view is emptied and a message gives
// the count. Printing asks first, then prints the view as it stands in one complete print job
// (its page may print texts of the settings). The form writes no table and no settings file. A
// kind that names a control its window lacks, or whose page uses a key its settings set lacks, is
// refused when the form is built (platform::ProgramError).
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "notes/note.h"
#include "notes/note_form.h"
#include "notes/note_lines.h"
#include "notes/note_view.h"
#include "notes/note_window.h"
#include "notes/page_layout.h"
#include "notes/print_settings.h"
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

// The five rows of the note view: the five-line note forms' line boxes, without picker buttons
// and hidden boxes (viewLines(standardNoteLines())).
std::vector<LineBoxes> noteViewLines();

// The controls of a reprint window that the form's handlers sit on, and the widths of its grid's
// columns: each window's builder gives those of its window (reprintWindowHandles(),
// deliveryWindowHandles()).
struct ReprintHandles {
  QString numberBox;  // the number to find
  QString find, print, exit;
  QString grid;
  std::vector<int> gridWidths;  // twips
};

struct ReprintKind {
  QString formName;  // "ckdcd"
  QString caption;
  int clientWidth = 0, clientHeight = 0;  // twips; a kind states its window's size
  std::vector<ui::Control> controls;
  // Each choice of the kind is stated (none: the kind is refused when the form is built).
  std::optional<bool> whiteBackground;  // the window background colour; otherwise the button face
  std::optional<bool> minMaxButtons;    // minimise and maximise beside the close box
  QStringList tabOrder;          // the controls in Tab order
  QString firstFocus;            // the control that has the focus when the window opens

  // The own company's table and the note-line table, each with its file, and the column the
  // note is found by.
  TableIn company;
  TableIn noteRows;
  QString numberColumn;  // "shdhm"

  // Messages of the find: an empty number box (title "信息提示"), nothing found (a Yes/No
  // question under `findTitle`); the title of the print's question.
  QString emptyNumberMessage;
  QString notFoundQuestion;
  QString findTitle;
  QString confirmTitle;
  // Whether a number box whose text is not a plain number gets the empty box's message (and
  // nothing is looked up) rather than the nothing-found question.
  std::optional<bool> refuseNonNumbers;
  // Where the focus goes when the print's question is answered No (none: it stays).
  MaybeBox declinedPrintFocus;
  // Whether a find that shows a note puts the focus into the number box (otherwise it stays).
  std::optional<bool> findFocusesNumber;
  // The customer table opened beside the note lines and read again by the refresh button, which
  // also empties the number box and reads the company's name again (none: neither).
  std::optional<TableIn> customers;
  MaybeBox refresh;

  // The print settings read when the form loads (nothing is written); the remark box shows the
  // set's default remark; the set's note texts fill their boxes when the form loads (kept as
  // typed after that), and the page prints those boxes as the note's extras.
  SettingsSet settings;

  // The page, how it is printed, and the print job's name.
  PageLayout page;
  std::optional<PrintVariant> variant;
  QString jobName;

  // The boxes of the header and the foot (the number shown is `number`; no system number), the
  // rows of the view (as many as the note lines it shows; see viewLines()), and the controls the
  // form's handlers sit on.
  HeaderBoxes boxes;
  // Whether the current grid row's maker comes with its number, customer and date when the form
  // loads (LoadCurrentRecords), rather than only with a note shown.
  std::optional<bool> makerWithHeader;
  std::vector<LineBoxes> lines;
  // Whether a note of two lines or more shows the amounts it was saved with (a note of one line
  // always shows its quantity × unit price).
  std::optional<bool> savedAmounts;
  // The Enter chains of the view (none: the line block's, along each line).
  std::optional<std::vector<QStringList>> enterChains;
  ReprintHandles handles;
};

// The header and foot boxes every reprint window has: Text49 number, Text3 customer, Text32 date,
// Text25 company, Text103 maker, Text36 remark, Text99 total, Text98 capitals.
HeaderBoxes reprintBoxes();

// The note view of a reprint kind: its header boxes, of which a found note fills the number,
// customer, date and maker, its rows, and its settings' note texts beside the note.
NoteView viewOf(const ReprintKind& kind);

// The checks of a reprint kind are kind_check.h's, shared with the note kinds.

class ReprintForm : public NoteWindow {
  Q_OBJECT
 public:
  explicit ReprintForm(ReprintKind kind);
  ~ReprintForm() override;

  // The form's steps, each on the control its kind names for it.
  void LoadCurrentRecords();  // the company's name and the current grid row's header
  void find();                // find the note whose number the number box holds
  void print();               // print the note the view shows, after asking
  void refresh();             // the refresh button, where the kind has one
  void exit();

  // Shows the note saved under `number` as a find does (the grid is left as it is). False when
  // no note has that number or it could not be read.
  bool showNote(const QString& number);
  // The note as the view holds it now, as it would be printed.
  Note viewedNote() const;

 protected:
  void load() override;
  void activate() override;

 private:
  // Lists the whole table, or only the lines of the note numbered `value`.
  void listLines(const double* value);
  // Shows the note whose lines the grid lists, from the rows the grid has read; false when it
  // lists none.
  bool showListedNote();
  // Shows `note`, which has `lineCount` lines (more than it holds where it was cut short).
  bool showNote(const Note& note, int lineCount);

  ReprintKind kind_;
  PrintSettings settings_;
  NoteView view_;
  NoteLineBlock block_;
  std::shared_ptr<db::Database> db_;
  std::unique_ptr<db::DataSource> company_, customers_, lines_;
  ui::DataSourceModel* model_ = nullptr;
  bool opened_ = false;
  bool narrowed_ = false;  // the grid lists the lines of one note
};

}  // namespace notes
