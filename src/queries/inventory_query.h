#pragma once
// The inventory query `kccx` ("库存查询"): lists the inventory kcb whole, by product name
// (`Text2`, typed or filled by the catalogue picker with the key "库存查询" through 选择名称
// `Command3`), below the minimum stock (查询低于最低库存 `Command2`) or above the maximum stock
// (查询高于最高库存 `Command5`), totals the stock value of the rows listed in `Text13`, prints them
// as a statistics report (打印(&P) `Command16`) and exports the result grid to the workbook named
// in `Text15` (选择保存位置 `Command6`, 确认导出 `Command7`). 查询(&F) `Command1` runs the name
// query, 刷新(&S) `Command8` lists the whole table again, 退出(&X) `Command4` unloads the form.
// The hidden boxes `Text5` hh, `Text6` pm, `Text8` gg, `Text9` dw, `Text10` sl, `Text11` dj and
// `Text12` je hold the current result row. Opened beside the main window.
//
// The name filter is bound and matches the text literally anywhere in the name; the stock limits
// compare leading numbers (a stock equal to its limit is not listed). The save path is set to the
// application folder when the form loads, so that a path chosen or typed survives a return from
// the picker or another window.
#include <memory>

#include "platform/ui/form.h"
#include "queries/query_result.h"
#include "queries/statistics_report.h"

namespace db {
class DataSource;
struct RecordSource;
}  // namespace db

namespace queries {

class InventoryQuery : public ui::Form {
  Q_OBJECT
 public:
  InventoryQuery();
  ~InventoryQuery() override;

  void Command1_Click();   // 查询(&F)
  void Command2_Click();   // 查询低于最低库存
  void Command5_Click();   // 查询高于最高库存
  void Command8_Click();   // 刷新(&S)
  void Command3_Click();   // 选择名称
  void Command6_Click();   // 选择保存位置
  void Command7_Click();   // 确认导出
  void Command16_Click();  // 打印(&P)
  void Command4_Click();   // 退出(&X)

  db::DataSource* result() const { return result_.get(); }

  // The result grid's columns (also what the export writes) and the report's layout.
  static const GridColumns& grid();
  static const ReportLayout& report();

 protected:
  void load() override;
  // The result grid reads the rows it shows again: a row another form changed or deleted meanwhile
  // shows as the report and the export will take it.
  void activate() override;

 private:
  void ShowCurrentRecord();
  void listAll();
  void resultChanged();
  void query(const db::RecordSource& source);

  std::unique_ptr<db::DataSource> result_;  // Adodc1, on kcb
};

}  // namespace queries
