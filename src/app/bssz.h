#pragma once
// The own-company form `bssz` ("本公司设置"): the company's Chinese details (first row of the
// table bssz of mqzosjk.mdb) and English details (last row), shown locked; "修改(&M)" unlocks
// the boxes, "保存(&S)" checks them in a fixed order and writes the row shown, "取消(&C)" shows
// the stored row again, "中文(&Z)" and "ENGLISH(&E)" move between the two rows.
#include <memory>

#include "platform/db/datasource.h"
#include "platform/ui/form.h"

namespace app {

class Bssz : public ui::Form {
 public:
  Bssz();
  ~Bssz() override;

 protected:
  void load() override;

 private:
  void ShowCurrentRecord();
  void setBoxesEnabled(bool on);
  void Command1_Click();  // 修改
  void Command3_Click();  // 取消
  void Command4_Click();  // 保存
  void Command5_Click();  // 退出
  void Command6_Click();  // 中文
  void Command2_Click();  // ENGLISH

  std::unique_ptr<db::DataSource> adodc1_;
};

}  // namespace app
