// The keys that the query forms write into the pickers: the chosen product's name into the
// product filter Text2.
#include "pickers/picker_keys.h"

namespace {

std::vector<pickers::CallerKey> filterKey(const QString& key, const QString& form,
                                          const QString& focus) {
  pickers::Targets t;
  t.name = QStringLiteral("Text2");
  return {{key, form, t, focus}};
}

}  // namespace

LEDGER_PICKER_KEYS(ckcx, "ckdmcxz", "ckcx",
                   [] { return filterKey("出库单选择名称", "ckcx", "Command1"); });
LEDGER_PICKER_KEYS(rkcx, "pmggxz", "rkcx", [] { return filterKey("货单查询与统计选择名称", "rkcx", ""); });
LEDGER_PICKER_KEYS(kccx, "pmggxz", "kccx", [] { return filterKey("库存查询", "kccx", ""); });
