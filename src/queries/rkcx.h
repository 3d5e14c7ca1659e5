#pragma once
// The stock-in query `rkcx` ("入库单查询与统计"): the note query over the stock-in and
// stocktaking-gain note lines of rkb, filtered by company (`Text7`), product (`Text2`, filled by
// the catalogue picker with the key "货单查询与统计选择名称") and date range; its grid shows
// 单号 to 入库单状态. Opened beside the main window.
#include "queries/note_query_form.h"

namespace queries {

class Rkcx : public NoteQueryForm {
  Q_OBJECT
 public:
  Rkcx();
  static NoteQueryKind kind();
};

}  // namespace queries
