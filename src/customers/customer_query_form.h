#pragma once
// The customer query form (khsz3, "客户查询"): searches khb by one of five fields chosen in
// Combo1 (company name anywhere in the name; contact, area code, telephone or mobile at the end
// of the column) or the company names by their pinyin initials, lists the matches in a grid and
// shows the current customer in the boxes below. It only reads.
#include "customers/customer_list.h"
#include "platform/ui/form.h"

namespace customers {

class CustomerQueryForm : public ui::Form {
  Q_OBJECT
 public:
  CustomerQueryForm();

  db::DataSource* source() const { return adodc1_.source(); }

 protected:
  void load() override;
  void activate() override;

 private:
  void ShowCurrentRecord();
  void Command1_Click();  // 开始查找(&F)
  void Command3_Click();  // 公司名称简码查找(&J)
  void Command2_Click();  // 重新查找(&R)
  void Command5_Click();  // 退出(&X)
  CustomerList adodc1_;
};

}  // namespace customers
