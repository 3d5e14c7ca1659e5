#pragma once
// What the product forms and the catalogue picker both show of the catalogue: the whole list and
// the prompt of an empty initials search.
#include <QString>

#include "platform/db/record_source.h"

namespace shared {

// The whole catalogue (pmgg) in table (rowid) order.
inline const db::RecordSource kAllProducts{QStringLiteral("pmgg")};
// The prompt for an empty search box.
inline const QString kProductSearchPrompt =
    QStringLiteral("请输入品名规格的简码，如青禾软件输入qhrj");

}  // namespace shared
