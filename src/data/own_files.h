#pragma once
// The program's own files, known in this one place, which no save the user names may write
// over: everything the program keeps in its application folder. The database files (with the
// logs SQLite keeps beside them), the settings files, the journals of a backup, a restore or the
// prints not settled (the marks of a job's beginning, and any of them set aside under a name that
// says why), the lock that keeps a second copy of the program out, the help page, the prints
// kept in prints/ (and that folder), the dated copies a restore keeps of the files it replaced,
// the hidden temporary copies of a write to any of them, and the program itself. Every writer of
// a file the user names (the export, the backup's file and the copy beside it, the repair's copy)
// asks `ownFileRefusal` before it writes anything.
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
  enum class Kind {
    Database,
    DatabaseLog,
    Settings,
    Journal,      // a journal or a mark, or one set aside
    Lock,         // running.lock
    HelpPage,     // help.html
    Prints,       // the folder prints/
    Print,        // a file in prints/
    KeptCopy,     // a restore's dated copy of a file it replaced
    Temporary,    // a hidden copy of a write to one of the files above, cut short or under way
    Program,
  };
  Kind kind;
  QString path;  // where it is (or would be)
  QString of;    // a log: the file name of its database
};

// Every one of fixed name, where it is (or would be), whether there or not. The folder prints/
// and the files of the program's own naming (prints, kept copies, hidden copies, journals set
// aside) are known by their folder and name (`ownFileAt`).
std::vector<OwnFile> ownFiles();

// Whether `name` is one of a restore's dated copies of a file it replaced, of `holds` (its name:
// "mqzosjk.mdb" keeps "mqzosjk-20261212-170501.mdb", "mqzosjk-20261212-170501-2.mdb").
bool isKeptCopyName(const QString& name, const QString& holds);

// The own file a write to `path` would replace (or make), if any. Looks at the disk.
std::optional<OwnFile> ownFileAt(const QString& path);

// Why `path` may not be written: "" when it is none of the program's own files; else which file
// it is, in the words of a message ("…/mqzosjk.mdb 是本店正在使用的数据库文件", or
// "…/b.xlsx 就是本店正在使用的数据库文件 …/mqzosjk.mdb" where it is one by another name), for the
// writer to say what it did not do. Looks at the disk: off the window thread where that may hang.
QString ownFileRefusal(const QString& path);

}  // namespace data
