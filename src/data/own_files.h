#pragma once
// The program's own files, known in this one place, which no save the user names may write
// over: the database files of the application folder (with the logs SQLite keeps beside them),
// its settings files, the journals of a backup, a restore or the prints not settled (and the mark a restore's beginning
// leaves) and the program itself. Every writer of a file the user names (the export, the
// backup's file and the copy beside it, the repair's copy) asks `ownFileRefusal` before it writes
// anything.
//
// A file is known by what it is on disk (platform/samefile.h), not by how it is named: through
// a link, a hard link, another path to the same folder, or in other letters where the folder's
// disk takes those for the same name; a file not there yet by the folder it would go into and its
// name.
#include <QString>
#include <optional>
#include <vector>

namespace data {

struct OwnFile {
  enum class Kind { Database, DatabaseLog, Settings, Journal, Program };
  Kind kind;
  QString path;  // where it is (or would be)
  QString of;    // a log: the file name of its database
};

// Every one of them, where it is (or would be), whether there or not.
std::vector<OwnFile> ownFiles();

// The own file a write to `path` would replace (or make), if any. Looks at the disk.
std::optional<OwnFile> ownFileAt(const QString& path);

// Why `path` may not be written: "" when it is none of the program's own files; else which file
// it is, in the words of a message ("…/mqzosjk.mdb 是本店正在使用的数据库文件", or
// "…/b.xlsx 就是本店正在使用的数据库文件 …/mqzosjk.mdb" where it is one by another name), for the
// writer to say what it did not do. Looks at the disk: off the window thread where that may hang.
QString ownFileRefusal(const QString& path);

}  // namespace data
