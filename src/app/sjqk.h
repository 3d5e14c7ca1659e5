#pragma once
// The clearing form `sjqk` ("清空数据"): shows the customers khb, the stock-in note lines rkb,
// the delivery note lines ckb and the inventory kcb of mqzosjk.mdb in four grids, and empties
// one table per button down to its first row, in one transaction.
#include <array>
#include <memory>

#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"

namespace app {

class Sjqk : public ui::Form {
 public:
  Sjqk();
  ~Sjqk() override;

 protected:
  void load() override;

 private:
  // Deletes every row of table `index` (0 khb, 1 rkb, 2 ckb, 3 kcb) but the first.
  void clear(int index);
  // Opens the data source of table `index` afresh and shows it; false (after a message) when
  // the table cannot be read.
  bool reopen(int index);
  void Command2_Click() { clear(0); }
  void Command1_Click() { clear(1); }
  void Command3_Click() { clear(2); }
  void Command5_Click() { clear(3); }
  void Command4_Click();  // 退出

  std::array<std::unique_ptr<db::DataSource>, 4> adodc_;
  std::array<ui::DataSourceModel*, 4> grids_{};
};

}  // namespace app
