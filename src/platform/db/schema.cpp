/*
 * Holds the handed-over function in one static and asks it at each lookup.
 */
#include "platform/db/schema.h"

namespace db {
namespace {
TableDeclarations& declared() {
  static TableDeclarations declarations;
  return declarations;
}
}  // namespace

void declareTables(TableDeclarations declarations) { declared() = std::move(declarations); }

const std::vector<TableDef>& tablesOf(const QString& fileName) {
  // Static because a reference to it outlives the call.
  static const std::vector<TableDef> none;
  return declared() ? declared()(fileName) : none;
}

}  // namespace db
