#pragma once
// The customer list of a form: a data source on khb of the main database file, and the grid
// that shows it when the form has one. Failures of the database are told to the user under the
// form's title; a list that could not be opened stays closed (source() is nullptr).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSource;
struct RecordSource;
}  // namespace db
namespace ui {
class DataSourceModel;
class Form;
}  // namespace ui

namespace customers {

class CustomerList {
 public:
  explicit CustomerList(QString title);
  ~CustomerList();

  // Opens the whole table (khb) and binds the grid `gridName` of the form
  // when it is not empty, showing `columns` under `captions` at `widths` twips. onRowClicked
  // runs after a clicked row became current. False when the table could not be opened.
  bool open(ui::Form& form, const QString& gridName = QString(), const QStringList& columns = {},
            const QStringList& captions = {}, const std::vector<int>& widths = {},
            std::function<void()> onRowClicked = {});
  // Opens the data source on `source` and shows the result in the grid; false when that failed
  // (told to the user).
  bool requery(const db::RecordSource& source);
  // requery() on the whole table.
  bool requeryAll();
  // Shows the rows again after the data source changed one of them.
  void refreshGrid();

  db::DataSource* source() const { return source_.get(); }

 private:
  QString title_;
  std::unique_ptr<db::DataSource> source_;
  ui::DataSourceModel* grid_ = nullptr;
};

}  // namespace customers
