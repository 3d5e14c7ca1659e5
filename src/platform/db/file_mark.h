#pragma once
// What a connection has seen of its file: the commits of other connections (data_version) and
// the rows written through the connection itself, by anything sharing it (total changes). Equal
// readings mean that no row of the file was added, changed or deleted in between.
#include <QtGlobal>

namespace db {

class Database;

struct FileMark {
  qint64 otherCommits = -1;
  qint64 ownChanges = -1;
  bool operator==(const FileMark&) const = default;
};

FileMark markOf(Database& db);

}  // namespace db
