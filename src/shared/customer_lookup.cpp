/*
 * Runs the customer search of a form over khb: a search goes through find() to runListSearch,
 * which checks the box and calls back into searchCustomers, showAll or the form's record loader.
 * The form, the data source and the grid model are borrowed, and each re-query is followed by a
 * model reset so that the grid follows the source.
 */
#include "shared/customer_lookup.h"

#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "shared/list_search.h"

namespace shared {

bool searchCustomers(db::DataSource& customers, CustomerField field, const QString& text) {
  const QString column =
      field == CustomerField::Name ? QStringLiteral("gsmc") : QStringLiteral("gsmczmjc");
  customers.open(db::RecordSource(kAllCustomers).where(db::contains(column, text)));
  return !customers.isEmpty();
}

void listAllCustomers(db::DataSource& customers) {
  customers.open(kAllCustomers);
}

// The form and data source are kept by reference and must outlive this object. loadCurrentRecords
// must hold a callable, since refresh() calls it without a test.
CustomerLookup::CustomerLookup(ui::Form& form, CustomerLookupBoxes boxes, db::DataSource& customers,
                               std::function<void()> loadCurrentRecords)
    : form_(form),
      boxes_(std::move(boxes)),
      customers_(customers),
      loadCurrentRecords_(std::move(loadCurrentRecords)) {}

void CustomerLookup::showAll() {
  listAllCustomers(customers_);
  if (model_) model_->reset();
}

void CustomerLookup::find(CustomerField field) {
  runListSearch(form_, {.box = boxes_.searchBox,
                        .emptyMessage = field == CustomerField::Name
                                            ? QStringLiteral("请输入公司名称")
                                            : QStringLiteral("请输入公司名称的简码，如青禾软件输入qhrj"),
                        .search =
                            [this, field](const QString& text) {
                              // The model is reset on a miss too, so the grid drops the old rows
                              // before the no-match question is asked.
                              const bool found = searchCustomers(customers_, field, text);
                              if (model_) model_->reset();
                              return found;
                            },
                        .listAll = [this] { showAll(); },
                        .showCurrent = loadCurrentRecords_,
                        .focusAfterNo = boxes_.exitButton,
                        .notFoundQuestion = kNoCustomerQuestion,
                        .focusAfterMatch = QString(),
                        .afterYes = {}});
}

void CustomerLookup::refresh() {
  form_.setText(boxes_.searchBox, QString());
  form_.focus(boxes_.searchBox);
  showAll();
  loadCurrentRecords_();
}

}  // namespace shared
