#pragma once
// The key a query form writes into a picker: the chosen record's name goes into the form's
// product filter Text2, and the focus to `focus` ("" leaves it).
#include <QString>
#include <vector>

#include "pickers/picker_keys.h"

namespace queries {

std::vector<pickers::CallerKey> productFilterKey(const QString& key, const QString& form,
                                                 const QString& focus);

}  // namespace queries
