#pragma once
// The inventory editor `kcxg` ("库存修改"): lists the inventory kcb, shows one row at a time in
// eight boxes, corrects those eight columns of the row, deletes a row (never the last one of the
// list) and finds rows by item number.
//
// Controls, by objectName: the record boxes `Text1` hh, `Text4` pm, `Text6` gg, `Text5` dw,
// `Text16` sl, `Text2` dj, `Text3` zdkc, `Text7` zgkc (locked while browsing); the search box
// `Text21` with `Command9` "查找(&F)" and `Command6` "刷新(&R)"; `Command1` "修改(&M)",
// `Command4` "保存(&S)", `Command3` "取消(&C)", `Command2` "删除(&D)", `Command5` "退出(&X)";
// the grid `DataGrid1`.
//
// Save writes the trimmed box texts into the row the boxes show (by rowid), also after the Yes
// answer of a search without result; `je` and the other columns keep their stored values. A
// search text that reads as a number finds the item numbers with that leading number ("12" finds
// 12, 012 and 12A); any other text finds the item number as written.
#include "platform/ui/form.h"
#include "shared/edited_list.h"

namespace queries {

class InventoryEditor : public ui::Form {
  Q_OBJECT
 public:
  InventoryEditor();

  void Command1_Click();  // 修改(&M)
  void Command4_Click();  // 保存(&S)
  void Command3_Click();  // 取消(&C)
  void Command2_Click();  // 删除(&D)
  void Command9_Click();  // 查找(&F)
  void Command6_Click();  // 刷新(&R)
  void Command5_Click();  // 退出(&X)
  void DataGrid1_Click();

  db::DataSource* list() const { return list_.source(); }

 protected:
  void load() override;
  void activate() override;

 private:
  void ShowCurrentRecord();
  void setLocked(bool locked);
  void enableButtons(bool editing);

  shared::EditedList list_;  // Adodc1, on kcb
};

}  // namespace queries
