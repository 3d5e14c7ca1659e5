#pragma once
// 按公司名称查询 (shdcx): every note of shb in a grid, the printed notes of a company within two
// dates found, the chosen note in the note view, and its reprint (重新打印送货单). Reads
// peruvix.ini when it loads; writes nothing.
#include "lookup/note_lookup_form.h"

namespace lookup {

class Shdcx : public NoteLookupForm {
  Q_OBJECT
 public:
  Shdcx();

  void find();     // 查询
  void reprint();  // 重新打印送货单

 protected:
  void load() override;
  void activate() override;
};

}  // namespace lookup
