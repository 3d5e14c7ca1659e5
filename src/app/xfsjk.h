#pragma once
// The repair form `xfsjk` ("Form1"): checks and rebuilds a database file the user picks (SQLite's
// integrity check, then VACUUM), after keeping a copy of it beside it when "修复前备份数据库" is
// checked. Its "退出" ends the whole program.
#include <QDate>
#include <QString>

#include "platform/ui/form.h"

namespace app {

class Xfsjk : public ui::Form {
 public:
  Xfsjk();

  // The copy kept before a repair: the path without its last four characters, the date as
  // yyyy-MM-dd, and ".mdb".
  static QString copyName(const QString& path, const QDate& date);

 private:
  void Command3_Click();  // "....": chooses the file
  void Command1_Click();  // 开始修复
  void Command2_Click();  // 退出
};

}  // namespace app
