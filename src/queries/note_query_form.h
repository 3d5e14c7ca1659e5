#pragma once
// The note queries (stock-in rkcx on rkb, stock-out ckcx on ckb): one form configured per kind.
//
// A customer grid `DataGrid2` on khb (searched by initials in `Text1` with 简码查询(&J)
// `Command2`, listed whole again with 刷新(&R) `Command5`); containment filters (company `Text7`,
// product `Text2` filled by the kind's picker through 选择名称 `Command3`, and whatever further
// filters the kind has) and a date range `DTPicker1`–`DTPicker2`; 查询(&F) `Command1` lists the
// note lines matching every filter in the result grid `DataGrid1` and their total in `Text13`;
// 刷新(&S) `Command8` lists every line again; 打印(&P) `Command16` prints the statistics report;
// 选择保存位置 `Command6` and 确认导出 `Command7` export the result grid to the workbook named in
// `Text15`; 退出(&X) `Command4` unloads the form. The hidden boxes `Text4` shdhm, `Text3` rq,
// `Text5` hh, `Text6` pm, `Text8` gg, `Text9` dw, `Text10` sl, `Text11` dj and `Text12` je hold
// the current result row.
//
// Filters are bound as parameters; a filter matches a value that contains its text literally
// (`%`, `_` and quotes are plain characters), an empty filter any value that is set. Dates are
// compared as yyyy-MM-dd, both days included. The total is the sum of the leading numbers of je
// over the lines found (15 significant digits). The dates (today) and the save path (the
// application folder) are set when the form loads, so that what the user chose survives a
// return from the picker or another window.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/record_source.h"
#include "platform/ui/form.h"
#include "queries/query_result.h"

namespace db {
class DataSource;
}
namespace shared {
class CustomerLookup;
}
namespace ui {
class DataSourceModel;
}

namespace queries {

struct NoteQueryKind {
  QString formName;  // "rkcx"
  QString caption;   // the window's caption
  QString table;     // "rkb"
  std::vector<ui::Control> controls;  // the window (the hidden boxes are added)
  // The containment filters, in the order of the query: (box, column).
  std::vector<std::pair<QString, QString>> filters;
  GridColumns grid;  // the result grid; its captions and fields are also what the export writes
  std::vector<int> gridWidths;  // twips, column by column
  std::function<void(const QString& key)> openPicker;
  QString pickerKey;
};

class NoteQueryForm : public ui::Form {
  Q_OBJECT
 public:
  explicit NoteQueryForm(NoteQueryKind kind);
  ~NoteQueryForm() override;

  void Command1_Click();   // 查询(&F)
  void Command2_Click();   // 简码查询(&J)
  void Command3_Click();   // 选择名称
  void Command4_Click();   // 退出(&X)
  void Command5_Click();   // 刷新(&R)
  void Command6_Click();   // 选择保存位置
  void Command7_Click();   // 确认导出
  void Command8_Click();   // 刷新(&S)
  void Command16_Click();  // 打印(&P)

  const NoteQueryKind& kind() const { return kind_; }
  // The result and the customer list (tests, benchmarks).
  db::DataSource* result() const { return result_.get(); }
  db::DataSource* customers() const { return customers_.get(); }
  // The record source of a query with the filters and dates the form shows now.
  db::RecordSource queryFromBoxes() const;

 protected:
  void load() override;
  // The result grid reads the rows it shows again: a row another form changed or deleted meanwhile
  // shows as the report and the export will take it.
  void activate() override;

 private:
  void ShowCurrentRecord();
  void listAllLines();
  void resultChanged();
  void customersChanged();

  NoteQueryKind kind_;
  std::unique_ptr<db::DataSource> result_;     // Adodc1
  std::unique_ptr<db::DataSource> customers_;  // Adodc2
  std::unique_ptr<shared::CustomerLookup> lookup_;
  ui::DataSourceModel* customerModel_ = nullptr;
};

}  // namespace queries
