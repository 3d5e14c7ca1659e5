// The product filter key of the query forms (each form declares its own beside it).
#include "queries/query_picker_keys.h"

namespace queries {

std::vector<pickers::CallerKey> productFilterKey(const QString& key, const QString& form,
                                                 const QString& focus) {
  pickers::Targets t;
  t.name = QStringLiteral("Text2");
  return {{key, form, t, focus}};
}

}  // namespace queries
