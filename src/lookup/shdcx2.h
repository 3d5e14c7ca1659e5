#pragma once
// 送货单查询 (shdcx2): the printed notes of shb whose customer contains a text, within two dates,
// listed in a cell grid with their total; the list printed as a report and exported to a
// workbook; the customer text taken from the customers of khb, narrowed by their initials.
// Works on tjyxsjk.mdb only and writes nothing to it.
#include <memory>

#include "platform/ui/form.h"

namespace db {
class DataSource;
struct RecordSource;
}  // namespace db
namespace shared {
class CustomerLookup;
}
namespace ui {
class CellGrid;
class DataSourceModel;
}  // namespace ui

namespace lookup {

class Shdcx2 : public ui::Form {
  Q_OBJECT
 public:
  Shdcx2();
  ~Shdcx2() override;

  void Command1_Click();  // 退出(&X)
  void Command2_Click();  // 简码查询
  void Command4_Click();  // 打印报表
  void Command6_Click();  // 选择保存位置
  void Command7_Click();  // 确认导出
  void Command8_Click();  // 查找送货单
  void Command9_Click();  // 数据导出专用查找
  void ShowCurrentRecord();
  // Sets up the list: 8 columns, their widths, the fixed row and column, the captions.
  void MSF1();
  ui::CellGrid& list() { return *list_; }

 protected:
  void load() override;

 private:
  db::RecordSource noteQuery() const;
  void search(bool withTotal);

  ui::CellGrid* list_ = nullptr;
  std::unique_ptr<db::DataSource> notes_, customers_;
  std::unique_ptr<shared::CustomerLookup> lookup_;
  ui::DataSourceModel* customerModel_ = nullptr;
  bool searched_ = false;  // the list's data source holds the notes of a search
};

}  // namespace lookup
