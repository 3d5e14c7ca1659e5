/*
 * Keeps one data source and an optional grid on it in step: open() must succeed first, and
 * requery() then reopens the same source object the grid was bound to and resets the grid.
 * Database exceptions stop here and become a message and a false result.
 */
#include "customers/customer_list.h"

#include <QTableView>

#include "customers/customer_editor.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "data/files.h"
#include "shared/customer_lookup.h"

namespace customers {

CustomerList::CustomerList(QString title) : title_(std::move(title)) {}

// Defined here, where db::DataSource is a complete type, as unique_ptr needs to delete it.
CustomerList::~CustomerList() = default;

bool CustomerList::open(ui::Form& form, const QString& gridName, const QStringList& columns,
                        const QStringList& captions, const std::vector<int>& widths,
                        std::function<void()> onRowClicked) {
  try {
    auto source = std::make_unique<db::DataSource>(QString::fromUtf8(data::kMainDb));
    source->open(shared::kAllCustomers);
    // Handed over only once it has opened, so a failure leaves source_ as it was.
    source_ = std::move(source);
  } catch (const std::exception& e) {
    ui::reportDatabaseFailure(title_, e);
    return false;
  }
  if (!gridName.isEmpty()) {
    auto* view = form.ctl<QTableView>(gridName);
    grid_ = ui::bindGrid(view, source_.get(), columns, captions, std::move(onRowClicked));
    ui::setColumnWidths(view, widths);
  }
  return true;
}

bool CustomerList::requery(const db::RecordSource& source) {
  if (!source_) return false;
  bool ok = true;
  try {
    source_->open(source);
  } catch (const std::exception& e) {
    ui::reportDatabaseFailure(title_, e);
    ok = false;
  }
  // Runs after a failure too, so the grid does not go on showing rows the source may no longer
  // hold.
  refreshGrid();
  return ok;
}

bool CustomerList::requeryAll() { return requery(shared::kAllCustomers); }

void CustomerList::refreshGrid() {
  if (grid_) grid_->reset();
}

}  // namespace customers
