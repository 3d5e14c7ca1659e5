#pragma once
// 按编号查询 (abhcx): a note of shb found by part of its number, shown in the note view, and
// marked 已作废 (void) or 已打印 (printed): the marks write shdzt of the note shown and nothing
// else, and are disabled while no note is shown from the current list.
#include "lookup/note_lookup_form.h"

namespace lookup {

class Abhcx : public NoteLookupForm {
  Q_OBJECT
 public:
  Abhcx();

  void find();  // 查询
  void mark(const char* state);  // 已作废, 已打印

 protected:
  void load() override;
};

}  // namespace lookup
