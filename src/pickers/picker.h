#pragma once
// One picker window over one table, configured per list (the inventory for the stock item picker,
// the catalogue for the catalogue picker): a grid with the list, a search by pinyin initials, the
// current record in boxes, and a confirm button that writes the record into the calling form.
//
// The key protocol: a calling form writes a key into the picker's label Label1 and shows the
// picker modally (pickers::pick<P>(key)). The confirm button looks the key up in the picker's key
// table, writes each target box of the calling form from the picker's boxes, hides the picker and
// puts the focus on the row's focus target. A key the table does not hold does nothing. The
// calling form is found by its form name (its objectName) among the program's loaded forms.
//
// A picker is created (and loaded) on first use and only hidden after a choice, so it keeps its
// list, search and current record between uses; closing it with the close box discards it. Each
// time it is shown it reads the rows it displays and its current record again, so that grid and
// boxes show the table as it is now (a stock lowered by a note meanwhile); a box the user typed
// into keeps the typed text.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

#include "platform/db/record_source.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace db {
class DataSource;
class DbError;
}
namespace ui {
class DataSourceModel;
}

namespace pickers {

// One box of the calling form and what it receives: the texts of these picker boxes, joined
// without a separator (the product name and its 规格 make the line's name box).
struct KeyTarget {
  QString box;
  QStringList from;
};

struct KeyAction {
  QString key;
  QString form;                    // the calling form's name ("stjyx2")
  std::vector<KeyTarget> targets;  // written in this order
  QString focus;                   // the control that gets the focus afterwards
};

// The controls a picker's handlers sit on. Both list pickers take listPickerHandles()
// (picker_window.h).
struct PickerHandles {
  QString keyLabel;
  QString confirmButton;
  QString grid;
};

// A picker's initials search: the column searched, what an empty search box is told, and the
// controls it sits on. Both list pickers take listPickerSearch() (picker_window.h).
struct PickerSearch {
  QString column;        // the initials column ("kczjm")
  QString emptyMessage;  // shown when the search box is empty
  QString box, button, refreshButton;
};

// Every field is named by each picker's configuration (a designated initializer that leaves one
// out does not compile).
struct PickerConfig {
  QString formName;  // "ckdmcxz"
  QString caption;
  int clientWidth, clientHeight;      // twips
  std::vector<ui::Control> controls;  // the window; must hold the handles' controls
  QString dbFile;
  db::RecordSource fullList;                        // the list before any search (kcb whole)
  std::optional<PickerSearch> search;               // none: the picker has no search
  std::vector<std::pair<QString, QString>> record;  // ShowCurrentRecord: (column, box), in order
  QStringList gridColumns, gridCaptions;
  std::vector<int> gridWidths;  // twips, narrowed to fit the grid; empty: as the grid binds them
  std::vector<KeyAction> keys;
  // Whether each showing reads the rows shown and the record in the boxes again (see above).
  bool rereadAtShow;
  PickerHandles handles;
};

class Picker : public ui::Form {
  Q_OBJECT
 public:
  explicit Picker(PickerConfig config);
  ~Picker() override;

  const PickerConfig& config() const { return config_; }
  db::DataSource& list() { return *list_; }
  bool hasList() const { return list_ != nullptr; }  // false when the load could not open it

  void setKey(const QString& key);
  QString key() const;

  virtual void ShowCurrentRecord();
  void search();   // the initials search button
  void refresh();  // the refresh button
  void confirm();  // the confirm button: the key's action handed over (handOver)

  // A loaded form of the program by its form name; nullptr when none is loaded.
  static ui::Form* findForm(const QString& formName);

 protected:
  void load() override;
  void showEvent(QShowEvent* e) override;
  // Tells that the list could not be opened at load.
  virtual void listUnavailable(const db::DbError& e);
  // Hands the chosen record over for `action`: by default into the boxes of the calling form the
  // action names, then hides the picker and puts the focus on the action's focus target (nothing
  // when the list is empty or the form is not loaded).
  virtual void handOver(const KeyAction& action);
  // The whole list again, the grid with it.
  void listAll();

 private:
  void rereadShownRows();
  // What ShowCurrentRecord last wrote into each record box, and from which row.
  QHash<QString, QString> shownRecord_;
  qint64 shownRowid_ = 0;
  PickerConfig config_;
  std::unique_ptr<db::DataSource> list_;
  ui::DataSourceModel* model_ = nullptr;
};

// Opens picker P for a calling form: creates and loads it when needed, writes the key, and shows
// it modally (returns when it is hidden or closed).
template <class P>
void pick(const QString& key) {
  P& picker = ui::form<P>();
  picker.setKey(key);
  picker.showModal();
}

}  // namespace pickers
