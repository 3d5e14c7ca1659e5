#pragma once
// 送货单查询 (shdcx2): the printed notes of shb whose customer contains a text, within two dates,
// listed in a cell grid with their total; the list printed as a report and exported to a
// workbook; the customer text taken from the customers of khb, narrowed by their initials.
// Works on tjyxsjk.mdb only and writes nothing to it.
#include <memory>

#include "lookup/list_form.h"

namespace shared {
class CustomerLookup;
}
namespace ui {
class CellGrid;
}

namespace lookup {

// The list of the form is the customers of khb (DataGrid2), whose current name goes into the
// note search box; the notes found are listed in the cell grid MS1 from a data source of their own.
class Shdcx2 : public ListForm {
  Q_OBJECT
 public:
  Shdcx2();
  ~Shdcx2() override;

  void findByInitials();        // 简码查询
  void printReport();           // 打印报表
  void chooseSaveLocation();    // 选择保存位置
  void exportList();            // 确认导出
  void findNotes(bool withTotal);  // 查找送货单 (with the total), 数据导出专用查找 (without)
  // Sets up the list: 8 columns, their widths, the fixed row and column, the captions.
  void MSF1();
  ui::CellGrid& list() { return *list_; }

 protected:
  void load() override;
  void showCurrent() override;

 private:
  db::RecordSource noteQuery(const QString& customer) const;

  ui::CellGrid* list_ = nullptr;
  std::unique_ptr<db::DataSource> notes_;
  std::unique_ptr<shared::CustomerLookup> lookup_;
  bool searched_ = false;  // the list's data source holds the notes of a search
};

}  // namespace lookup
