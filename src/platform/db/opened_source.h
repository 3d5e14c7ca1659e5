#pragma once
// What a data source's last open() found, as the jobs beside its cursor read it (sums, the index
// check, grid pages): the record source's table, condition and values, the members, and the file
// as it was then.
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/db/file_mark.h"
#include "platform/db/members.h"

namespace db {

class Database;

struct OpenedSource {
  std::shared_ptr<Database> db;
  QString table;
  QString condition;    // the record source's conditions joined with AND; "" : the whole table
  QVariantList params;  // bound to the condition's '?', in order
  FileMark openedAt;    // the file as it was when the members were found
  std::unique_ptr<Members> members;  // none before the first open()

  // No row of the file written since open().
  bool unchangedSinceOpen() const { return markOf(*db) == openedAt; }
  // " where (<condition>)", or "" for the whole table.
  QString where() const { return condition.isEmpty() ? QString() : " where (" + condition + ")"; }
};

}  // namespace db
