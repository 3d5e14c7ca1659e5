#pragma once
// The backup form `sjbf` ("数据备份"): copies the program's database mqzosjk.mdb to a file the
// user chooses, and the pre-printed note's wvfesjk.mdb beside it (see DbCopyForm), as complete
// and consistent copies written together, with a progress bar that follows the copy.
#include "app/dbcopyform.h"

namespace app {

class Sjbf : public DbCopyForm {
 public:
  Sjbf();

 protected:
  void load() override;

 private:
  void Command2_Click();  // "<<": chooses the target
  void Command3_Click();  // 开始备份
  void Command4_Click();  // 退出
};

}  // namespace app
