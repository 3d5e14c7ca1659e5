#pragma once
// The customer look-up of the note forms, the query forms and 送货单查询: a search box, the buttons 简码查找(&J), 查找(&F) and
// 刷新(&R), and a grid over the customer table khb whose current row is the note's customer.
//
// A search keeps the customers whose company name (or its pinyin initials) contains the trimmed
// search text anywhere, letter case ignored; "%" and "_" in the text act as wildcards. The text
// is bound as a parameter, so a quote in it finds what it should and breaks nothing.
#include <QString>
#include <functional>

#include "platform/db/record_source.h"

namespace db {
class DataSource;
}
namespace ui {
class Form;
class DataSourceModel;
}  // namespace ui

namespace shared {

// Every customer: khb whole, in rowid order.
inline const db::RecordSource kAllCustomers{QStringLiteral("khb")};

enum class CustomerField { Name, Initials };

// Re-opens `customers` (a data source on khb) on the customers matching `text`; true when any.
bool searchCustomers(db::DataSource& customers, CustomerField field, const QString& text);
// Re-opens `customers` on the whole table.
void listAllCustomers(db::DataSource& customers);

// The names of the look-up's controls on its form: the search box and the button the focus goes
// to after a search answered No.
struct CustomerLookupBoxes {
  QString searchBox;
  QString exitButton;
};

// The look-up as every form with a customer list runs it, on the boxes the form names.
class CustomerLookup {
 public:
  CustomerLookup(ui::Form& form, CustomerLookupBoxes boxes, db::DataSource& customers,
                 std::function<void()> loadCurrentRecords);
  // The grid model to refresh after each re-query (may be set after the grid is bound).
  void setModel(ui::DataSourceModel* model) { model_ = model; }

  void FindByName() { find(CustomerField::Name); }
  void FindByInitials() { find(CustomerField::Initials); }
  void refresh();

 private:
  void find(CustomerField field);
  void showAll();
  ui::Form& form_;
  CustomerLookupBoxes boxes_;
  db::DataSource& customers_;
  std::function<void()> loadCurrentRecords_;
  ui::DataSourceModel* model_ = nullptr;
};

}  // namespace shared
