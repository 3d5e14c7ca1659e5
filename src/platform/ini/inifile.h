#pragma once
// Settings files of the application folder, with the semantics of the classic private-profile
// calls: section and key names match without regard to case, a missing key gives the caller's
// default, a value is read into at most 255 bytes, whitespace around names and values is trimmed.
// Files are written in UTF-8; a line that is not valid UTF-8 is read as GBK. Lines starting with
// ";" are comments. The 255-byte limit counts bytes as the Chinese code page (GBK) holds the
// text: a Chinese character is two bytes, so 127 of them fit; a character is never cut in two.
// It applies to the default as well.
#include <QString>
#include <utility>
#include <vector>

namespace ini {

// fileName is a name in the application folder (or an absolute path).
QString read(const QString& fileName, const QString& section, const QString& key,
             const QString& defaultValue);
// Writes key=value into section, creating the file and section where missing and keeping every
// other line as it was; the file is replaced atomically. False on failure: the file cannot be read
// or written, or a name or value would not read back as written (a line break anywhere, "]" in the
// section, "=" in the key, an empty section or key). `why` (when given) then holds the reason in
// Chinese for the user: the value that cannot be kept (quoted, its line breaks shown as "↵"), or
// the file and the system's reason (磁盘空间不足, ...), or that the file holds the new value but
// the disk did not confirm it is kept.
bool write(const QString& fileName, const QString& section, const QString& key,
           const QString& value, QString* why = nullptr);
// Writes several keys of one section at once, in their order, with one replacement of the file:
// every name and value is checked first, so the file takes all of them or, on false, none, but
// for one case: the file holds them and only the disk did not confirm its folder
// (`heldUnconfirmed` set, `why` saying so).
using Entries = std::vector<std::pair<QString, QString>>;
bool write(const QString& fileName, const QString& section, const Entries& entries,
           QString* why = nullptr, bool* heldUnconfirmed = nullptr);

}  // namespace ini
