#pragma once
// The list of a form that shows one row of a table in its boxes and corrects it there (the
// product management form, the inventory editor): a data source on the table, the grid that
// shows it, the row the boxes show and the row the form remembers, both kept by rowid. Save,
// Cancel and Delete thus act on the rows the user saw, also after a search or a refresh reloaded
// the list; a remembered row that is no longer listed is not sought. Database failures are told
// under the form's title.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSource;
}
namespace ui {
class DataSourceModel;
class Form;
}  // namespace ui

namespace shared {

class EditedList {
 public:
  // `listAll` opens the data source on the whole list (load, refresh, the end of a search).
  EditedList(ui::Form& form, QString title, std::function<void(db::DataSource&)> listAll);
  ~EditedList();

  // Opens the whole list and binds the grid `grid`: `columns` under `captions`, `widths` in
  // twips; onRowClicked runs after a clicked row became current. The first row is remembered.
  // False (told) when the table could not be opened; source() then stays nullptr.
  bool open(const QString& grid, const QStringList& columns, const QStringList& captions,
            const std::vector<int>& widths, std::function<void()> onRowClicked);
  db::DataSource* source() const { return source_.get(); }

  // The whole list again; false (told) when the database failed.
  bool reopenAll();
  // The grid shows the list again after the data source was opened again or changed.
  void changed();
  // Call after the current row was copied into the boxes: the boxes now show it, and the grid
  // selects it.
  void currentIsShown();
  // Makes the row the boxes show current; false when they show none or it is gone. Throws
  // db::DbError.
  bool toShown();
  // Remembers the row the boxes show (修改(&M)).
  void rememberShown();
  // Makes the remembered row current; stays where the list is when it is not listed.
  void goToRemembered();
  // 删除(&D): refuses with "客户数据库不可为空" (title "警告") while the list holds fewer than two
  // rows; otherwise asks `confirm` about the row the boxes show and on yes deletes it, the row
  // after it (the first after the last) becoming current and remembered. Declined, the shown row
  // is current and remembered. The caller shows the current row afterwards.
  void deleteShown(const std::function<bool()>& confirm);

  // Tells a database failure under the form's title.
  void report(const std::exception& error) const;

 private:
  ui::Form& form_;
  QString title_;
  std::function<void(db::DataSource&)> listAll_;
  std::unique_ptr<db::DataSource> source_;
  ui::DataSourceModel* model_ = nullptr;
  QString grid_;
  qint64 remembered_ = 0;  // rowid of the remembered row (0: none)
  qint64 shown_ = 0;       // rowid of the row the boxes show (0: none)
};

}  // namespace shared
