/*
 * Runs the life of a lookup window from its configuration: the constructor builds the controls,
 * openList creates the data source and binds the grid to it, and search re-opens that source on a
 * query. The source's current row links the parts, as hasFound reads it to enable the buttons and
 * showCurrent displays it. Database errors in opening and searching are caught here and told to
 * the user.
 */
#include "lookup/list_form.h"

#include <QTableView>

#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"

namespace lookup {

ListForm::ListForm(ListFormConfig config) : config_(std::move(config)) {
  setObjectName(config_.formName);
  setWindowTitle(config_.caption);
  if (config_.whiteBackground) ui::setWhiteBackground(*this);
  // Comes before the tab order and the exit button, which refer to controls by name.
  build(config_.controls);
  setClientSize(config_.clientWidth, config_.clientHeight);
  if (!config_.tabOrder.isEmpty()) setTabOrder(config_.tabOrder);
  onClick(config_.exitButton, [this] { unload(); });
}

ListForm::~ListForm() = default;

bool ListForm::openList(const std::function<void()>& alongside) {
  try {
    list_ = std::make_unique<db::DataSource>(config_.file);
    listAll();
    if (alongside) alongside();
  } catch (const std::exception& e) {
    // A failure of `alongside` lands here as well, so the list is dropped even if it opened, and
    // hasFound then answers false.
    list_.reset();
    failed(e);
    return false;
  }
  if (const std::optional<ListGrid>& g = config_.grid) {
    auto* grid = ctl<QTableView>(g->name);
    model_ = ui::bindGrid(grid, list_.get(), g->columns, g->captions, [this] { showCurrent(); });
    if (g->fitWidths) {
      ui::fitColumnWidths(grid, g->widths);
    } else {
      ui::setColumnWidths(grid, g->widths);
    }
  }
  return true;
}

void ListForm::listAll() { list_->open(config_.fullList); }

void ListForm::showList() {
  if (model_) model_->reset();
}

Searched ListForm::search(const std::function<bool()>& open) {
  Searched result = Searched::NothingFound;
  try {
    if (open()) {
      result = Searched::Found;
    } else if (config_.noMatch) {
      shared::answerNoMatch(*this, config_.searchBox, *config_.noMatch, [this] { listAll(); },
                            [this] { showCurrent(); });
    }
  } catch (const std::exception& e) {
    failed(e);
    result = Searched::Failed;
  }
  // Done after a failure too, because the attempt may have left the list without a current row.
  enableFoundButtons();
  return result;
}

std::optional<QString> ListForm::searchText() {
  const QString trimmed = text(config_.searchBox).trimmed();
  if (shared::refuseOverlongSearch(*this, config_.searchBox, trimmed)) return std::nullopt;
  return trimmed;
}

bool ListForm::hasFound() const { return list_ && !list_->eof() && !list_->bof(); }

void ListForm::enableFoundButtons() {
  const bool found = hasFound();
  for (const QString& button : config_.foundButtons) setEnabled(button, found);
}

void ListForm::failed(const std::exception& e) { ui::reportDatabaseFailure(windowTitle(), e); }

bool openChecked(db::DataSource& source, const db::RecordSource& query) {
  source.open(query);
  // Checked before emptiness is judged, so that a damaged index ends as a failure and not as a
  // search that found nothing.
  source.checkIndexes();
  return !source.isEmpty();
}

}  // namespace lookup
