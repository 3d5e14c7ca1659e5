#pragma once
// Whether two paths name one file on disk, by what the file is, not by how it is named: the same
// file reached through a link, "..", a folder that is a link or a hard link, and, in a folder
// whose disk matches names without regard to letter case (a FAT or exFAT USB stick), the same
// name in other letters. A path whose file is not there yet names the file a write would make
// there: its folder is resolved, and its name compared as that folder compares names.
#include <QString>

namespace platform {

bool sameFile(const QString& a, const QString& b);

// The file `path` names, absolute, with every link on the way followed: an existing file or
// folder by its canonical path; a name not there (or a link to one) in its folder, resolved the
// same way. What a write to `path` would make or replace.
QString resolvedPath(const QString& path);

// Whether `folder` takes a name in other letters for one of its own ("A.TXT" for "a.txt"),
// asked of the folder itself with a name it holds; an empty folder by the kind of its disk
// (FAT and exFAT fold case).
bool foldsCase(const QString& folder);

// A name as a folder that folds case compares it: a FAT or exFAT disk drops the dots and blanks
// at its end too.
QString foldedName(QString name);

}  // namespace platform
