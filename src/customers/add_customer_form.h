#pragma once
// The add-customer form (khsz1, "客户添加"): eighteen boxes, an indexed array Text1(0) to
// Text1(17) feeding khb's columns by position, plus the hidden initials box Text1(18). Save
// builds the initials, checks the fields, refuses a name the table holds already, adds the row
// and empties the boxes for the next customer.
#include "customers/customer_list.h"
#include "platform/ui/form.h"

namespace db {
class DataSource;
}

namespace customers {

class AddCustomerForm : public ui::Form {
  Q_OBJECT
 public:
  AddCustomerForm();

  // The name of box i of the indexed array ("Text1(0)" ... "Text1(18)").
  static QString box(int index);

 protected:
  void load() override;
  void activate() override;

 private:
  void Command1_Click();  // 保存(&S)
  void Command4_Click();  // 取消(&C)
  void Command5_Click();  // 退出(&X)
  void clearBoxes();
  db::DataSource* customers();

  CustomerList adodc1_;
};

}  // namespace customers
