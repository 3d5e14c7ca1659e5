/*
 * Puts '%' on each open side of the text; one shared builder quotes the column and binds the
 * finished pattern.
 */
#include "platform/db/like.h"

#include "platform/db/database.h"

namespace db {
namespace {

Condition like(const QString& column, const QString& pattern) {
  return {quoted(column) + QStringLiteral(" like ?"), {pattern}};
}

}  // namespace

// Empty text gives "%%", which matches every value but NULL.
Condition contains(const QString& column, const QString& text) {
  return like(column, QLatin1Char('%') + text + QLatin1Char('%'));
}

Condition beginsWith(const QString& column, const QString& text) {
  return like(column, text + QLatin1Char('%'));
}

Condition endsWith(const QString& column, const QString& text) {
  return like(column, QLatin1Char('%') + text);
}

}  // namespace db
