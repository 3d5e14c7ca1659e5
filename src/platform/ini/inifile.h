#pragma once
// Settings files of the application folder, with the semantics of the classic private-profile
// calls: section and key names match without regard to case, a missing key gives the caller's
// default, a value is read into at most 255 bytes, whitespace around names and values is trimmed.
// Files are written in UTF-8; a file that is not valid UTF-8 is read as GBK.
#include <QString>

namespace ini {

// fileName is a name in the application folder (or an absolute path).
QString read(const QString& fileName, const QString& section, const QString& key,
             const QString& defaultValue);
// Writes key=value into section, creating the file and section where missing; false on failure.
bool write(const QString& fileName, const QString& section, const QString& key, const QString& value);

}  // namespace ini
