#pragma once
// 送货单作废与恢复 (shdzf): the lines of a note of shdmx (tjyxsjk.mdb) found by its number, read
// as a number, and the note voided (已作废) or restored (已打印): the state of every line of the
// found note is written in one transaction, and no other line. Void and restore are disabled
// until a note is found.
#include <memory>

#include "platform/ui/form.h"

namespace db {
class DataSource;
}

namespace lookup {

class Shdzf : public ui::Form {
  Q_OBJECT
 public:
  Shdzf();
  ~Shdzf() override;

  void Command1_Click();  // 恢复送货单(&D)
  void Command2_Click();  // 开始查找(&F)
  void Command4_Click();  // 退出(&X)
  void Command5_Click();  // 作废此货单(&P)

 protected:
  void load() override;
  void activate() override;

 private:
  void listAll();
  void bindLines();
  void setState(const QString& question, const char* state);
  void setFound(const QString& number);

  std::unique_ptr<db::DataSource> lines_;
  QString found_;  // the number of the note found ("" while none is)
};

}  // namespace lookup
