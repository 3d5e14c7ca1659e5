#pragma once
// The add-product form `pmgg1` ("品名规格添加"): appends one product to the catalogue per Save
// and stays open for the next one.
//
// Controls, by objectName: the indexed boxes `Text1(0)` ... `Text1(19)` (box n fills column n of
// pmgg: 0 the proposed serial number and 8 the entry date, both read-only; 1 to 7 item number,
// name, specification, unit, unit price, remark, person; 9 the initials and 10 to 19 the spare
// texts, hidden), `Text3` (hidden: the serial number of the catalogue's last row), the unit
// options `Option1` ... `Option8`, and the buttons `Command1` "保存(&S)" and `Command2` "退出(&X)".
#include <memory>

#include "platform/ui/form.h"

namespace db {
class DataSource;
}

namespace products {

class Pmgg1 : public ui::Form {
  Q_OBJECT
 public:
  Pmgg1();
  ~Pmgg1() override;

  // The name of box n of the indexed array ("Text1(3)").
  static QString box(int index);

  void Command1_Click();  // Save
  void Command2_Click();  // Exit

 protected:
  void load() override;      // Form_Load
  void activate() override;  // Form_Activate

 private:
  bool Text1_KeyDown(int index, int key);
  // Adodc1, opened on first use; throws db::DbError when it cannot be opened.
  db::DataSource& catalogue();

  std::unique_ptr<db::DataSource> catalogue_;  // Adodc1, on pmgg
};

}  // namespace products
