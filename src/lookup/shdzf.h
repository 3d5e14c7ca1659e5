#pragma once
// 送货单作废与恢复 (shdzf): the lines of a note of shdmx (tjyxsjk.mdb) found by its number, read
// as a number, and the note voided (已作废) or restored (已打印): the state of every line of the
// found note is written in one transaction, and no other line. Void and restore are disabled
// until a note is found.
#include "lookup/list_form.h"
#include "shared/questions.h"

namespace lookup {

class Shdzf : public ListForm {
  Q_OBJECT
 public:
  Shdzf();

  void find();  // 开始查找(&F)
  // 作废此货单(&P), 恢复送货单(&D): asks `question`, then writes `state`.
  void setState(questions::Question question, const char* state);

 protected:
  void load() override;
  void activate() override;
  bool hasFound() const override { return !found_.isEmpty(); }

 private:
  void setFound(const QString& number);

  QString found_;  // the number of the note found ("" while none is)
};

}  // namespace lookup
