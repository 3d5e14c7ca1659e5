// The product filter key of the query forms; the inventory query's declaration stays here until
// that form is built (the note queries declare theirs beside their forms).
#include "queries/query_picker_keys.h"

namespace queries {

std::vector<pickers::CallerKey> productFilterKey(const QString& key, const QString& form,
                                                 const QString& focus) {
  pickers::Targets t;
  t.name = QStringLiteral("Text2");
  return {{key, form, t, focus}};
}

}  // namespace queries

LEDGER_PICKER_KEYS(kccx, "pmggxz", "kccx",
                   [] { return queries::productFilterKey("库存查询", "kccx", ""); });
