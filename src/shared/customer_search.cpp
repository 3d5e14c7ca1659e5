/*
 * Finds customers of khb by name or initials and carries the result to the form: re-query, grid
 * reset, then either the matching record is loaded or the user is asked whether to try again.
 * After a miss the whole table is listed again whatever the answer, so the source is not left on
 * an empty result.
 */
#include "shared/customer_search.h"

#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"

namespace shared {

bool searchCustomers(db::DataSource& customers, CustomerField field, const QString& text) {
  const QString column = field == CustomerField::Name ? QStringLiteral("gsmc")
                                                      : QStringLiteral("gsmczmjc");
  // The column name, one of two fixed words, goes into the SQL; the text is bound, so typing 青禾
  // binds %青禾%.
  customers.open(QStringLiteral("select * from khb where %1 like ?").arg(column),
                 {QStringLiteral("%") + text + QStringLiteral("%")});
  return !customers.isEmpty();
}

void listAllCustomers(db::DataSource& customers) {
  customers.open(QStringLiteral("select * from khb"));
}

CustomerLookup::CustomerLookup(ui::Form& form, db::DataSource& customers,
                               std::function<void()> loadCurrentRecords)
    : form_(form), customers_(customers), loadCurrentRecords_(std::move(loadCurrentRecords)) {}

void CustomerLookup::showAll() {
  listAllCustomers(customers_);
  if (model_) model_->reset();
}

void CustomerLookup::find(CustomerField field) {
  const QString typed = form_.text(searchBox);
  if (typed.isEmpty()) {
    ui::inform(field == CustomerField::Name
                   ? QStringLiteral("请输入公司名称")
                   : QStringLiteral("请输入公司名称的简码，如青禾软件输入qhrj"),
               QStringLiteral("信息提示"));
    form_.focus(searchBox);
    return;
  }
  // Emptiness was tested before trimming, so a box of blanks searches with the pattern %% instead
  // of prompting.
  const bool found = searchCustomers(customers_, field, typed.trimmed());
  if (model_) model_->reset();
  if (found) {
    loadCurrentRecords_();
    return;
  }
  if (ui::askYesNo(QStringLiteral("没有查询到客户，是否重新查询？"), QStringLiteral("客户查询"))) {
    form_.setText(searchBox, QString());
    form_.focus(searchBox);
    // The boxes are not reloaded here and keep the former record.
    showAll();
  } else {
    showAll();
    loadCurrentRecords_();
    form_.focus(exitButton);
  }
}

void CustomerLookup::refresh() {
  form_.setText(searchBox, QString());
  form_.focus(searchBox);
  showAll();
  loadCurrentRecords_();
}

}  // namespace shared
