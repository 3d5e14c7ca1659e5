#pragma once
// The list form the lookups are configured as: a window built from a table of controls, one data
// source over a table of a database file opened on the whole list at load, the grid that shows
// it, the search that re-opens it on a query (every text condition a db::contains),
// the question when a search found nothing, the buttons that only act on a row found, and the exit
// button. A lookup is a ListFormConfig and its class adds what only it does (a note view, marks,
// a report) through the hooks below.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/record_source.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "shared/list_search.h"

namespace db {
class DataSource;
}  // namespace db
namespace ui {
class DataSourceModel;
}

namespace lookup {

// The grid that shows the list: its columns and their captions, and the widths of the first
// columns in twips, narrowed to fit the grid (ui::fitColumnWidths) or set as they are.
struct ListGrid {
  QString name;
  QStringList columns, captions;
  std::vector<int> widths;
  bool fitWidths;
};

struct ListFormConfig {
  QString formName;  // "shdcx"
  QString caption;
  int clientWidth, clientHeight;  // twips
  bool whiteBackground;
  std::vector<ui::Control> controls;
  QStringList tabOrder;  // empty: the order of the table
  QString file;          // the database file of the list
  db::RecordSource fullList;  // the whole list (shb whole)
  std::optional<ListGrid> grid;  // none: the list is shown in the form's boxes only
  QString searchBox;
  std::optional<shared::NoMatch> noMatch;  // none: the form says it in its own way
  QStringList foundButtons;  // enabled only while hasFound() holds
  QString exitButton;
};

// How a search ended.
enum class Searched { Found, NothingFound, Failed };

class ListForm : public ui::Form {
  Q_OBJECT
 public:
  explicit ListForm(ListFormConfig config);
  ~ListForm() override;

  const ListFormConfig& config() const { return config_; }

 protected:
  // Opens the list on the whole table, then runs `alongside` (what else the form opens, may be
  // empty), and binds the grid; false (and said under the caption) when the file cannot be read,
  // the list then being none.
  bool openList(const std::function<void()>& alongside);
  // The whole table again, the first row current.
  void listAll();
  // The grid shows the list's rows again (from the first, the current row kept).
  void showList();
  // Runs a search: `open` re-opens the list and says whether anything matched. Nothing matched:
  // the no-match question (the form has one) and its answer; a database failure (a damaged index
  // among them) is told under the caption. The found buttons follow either way.
  Searched search(const std::function<bool()>& open);
  // The search box's text trimmed, or nothing when it is too long (said, the focus back in it).
  std::optional<QString> searchText();
  // Enables the found buttons as hasFound() says.
  void enableFoundButtons();
  // Tells a database failure under the caption.
  void failed(const std::exception& e);

  // The current row into the form's boxes (after the load, a click in the grid, a "No").
  virtual void showCurrent() {}
  // Whether the found buttons act: by default, while the list has a current row.
  virtual bool hasFound() const;

  db::DataSource* listSource() const { return list_.get(); }
  ui::DataSourceModel* listModel() const { return model_; }

 private:
  ListFormConfig config_;
  std::unique_ptr<db::DataSource> list_;
  ui::DataSourceModel* model_ = nullptr;
};

// Opens `source` on `query` and checks that the rows found are all that match
// (db::DataSource::checkIndexes); true when any was found.
bool openChecked(db::DataSource& source, const db::RecordSource& query);

}  // namespace lookup
