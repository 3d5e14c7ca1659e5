#pragma once
// The product management form `pmgg2` ("品名规格管理"): lists the catalogue in a grid, shows the
// current product in boxes, corrects it, deletes it (never the only product in the list) and
// narrows the list by the initials of the product names.
//
// Controls, by objectName: the editing boxes `Text1` hh, `Text2` pm, `Text10` gg, `Text3` dw,
// `Text4` dj, `Text5` bz, `Text6` lrr (disabled while browsing), the date picker `DTPicker1`
// (lrsj), the hidden boxes `Text7` (lrsj as text) and `Text8` (the initials Save computes), the
// search box `Text9`, the grid `DataGrid1`, and the buttons `Command1` "修改(&M)", `Command4`
// "保存(&S)", `Command3` "取消(&C)", `Command2` "删除(&D)", `Command5` "退出(&X)", `Command7`
// "简码查找(J)" and `Command6` "刷新(&R)".
//
// The form remembers one product (a row of the list): the first at load, the current one at
// Modify, the one shown after a deletion; Cancel and Save return to it while it is in the list,
// and otherwise stay on the current row. Every display of a product sets the date picker to its
// entry date (blank when the row holds no date), and Save writes into the product the boxes show
// with the date the picker shows.
#include <QString>

#include "platform/ui/form.h"
#include "shared/edited_list.h"

namespace products {

class Pmgg2 : public ui::Form {
  Q_OBJECT
 public:
  Pmgg2();
  ~Pmgg2() override;

  void Command1_Click();  // Modify
  void Command3_Click();  // Cancel
  void Command4_Click();  // Save
  void Command2_Click();  // Delete
  void Command5_Click();  // Exit
  void Command6_Click();  // Refresh
  void Command7_Click();  // Initials search
  void DataGrid1_Click();

  // The list's rows and current row (tests and the grid).
  db::DataSource* list() const { return list_.source(); }

 protected:
  void load() override;      // Form_Load
  void activate() override;  // Form_Activate

 private:
  void ShowCurrentRecord();
  void setLocked(bool locked);

  // Adodc1, on pmgg, with its grid, the product the boxes show and the remembered one (after
  // the Yes answer of a search without result the list stands on its first row while the boxes
  // keep the product shown before).
  shared::EditedList list_;
};

}  // namespace products
