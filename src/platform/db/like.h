#pragma once
// The one rule for every search box of the program: the text goes into its LIKE pattern as typed.
// A '%' or '_' the user types acts as a wildcard (any run of characters, any one character);
// every other character, a quote and a backslash included, stands for itself. The text is bound
// as a parameter, never pasted into the SQL. Latin letters match in either case, as LIKE compares
// them. The caller decides whether the text is trimmed first.
#include <QString>

#include "platform/db/record_source.h"

namespace db {

// "<column>" like '%<text>%'
Condition contains(const QString& column, const QString& text);
// "<column>" like '<text>%'
Condition beginsWith(const QString& column, const QString& text);
// "<column>" like '%<text>'
Condition endsWith(const QString& column, const QString& text);

}  // namespace db
