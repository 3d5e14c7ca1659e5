#pragma once
// The stock-out query `ckcx` ("出库查询"): the note query over the delivery and stocktaking-loss
// note lines of ckb, filtered by company (`Text7`), product (`Text2`, filled by the stock item
// picker with the key "出库单选择名称", which then puts the focus on 查询(&F)), specification
// (`Text14`), remark (`Text16`), payment method (`Text17`) and date range; its grid shows 单号 to
// 付款方式 and a fourteenth column without caption or field. Opened modally.
#include "queries/note_query_form.h"

namespace queries {

class Ckcx : public NoteQueryForm {
  Q_OBJECT
 public:
  Ckcx();
  static NoteQueryKind kind();
};

}  // namespace queries
