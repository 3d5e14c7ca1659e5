#pragma once
// The customer management form (khsz2, "客户管理"): a grid of every customer of khb, the
// current customer in the boxes above it; Modify opens the boxes, Save checks and writes them
// back into the same row (blanks trimmed, initials rebuilt), Cancel drops what was typed, Delete
// removes the current customer but never the last one.
#include <QtGlobal>

#include "customers/customer_list.h"
#include "platform/ui/form.h"

namespace customers {

class CustomerManagementForm : public ui::Form {
  Q_OBJECT
 public:
  CustomerManagementForm();

  // The data source the grid shows (tests look at its current row).
  db::DataSource* source() const { return adodc1_.source(); }

 protected:
  void load() override;
  void activate() override;

 private:
  void ShowCurrentRecord();
  void Command1_Click();  // 修改(&M)
  void Command4_Click();  // 保存(&S)
  void Command3_Click();  // 取消(&C)
  void Command2_Click();  // 删除(&D)
  void Command5_Click();  // 退出(&X)
  void setEditing(bool editing);
  // Makes the remembered row current again; stays on the current row when it is gone.
  void returnToRemembered();

  CustomerList adodc1_;
  qint64 remembered_ = 0;  // rowid of the remembered row
};

}  // namespace customers
