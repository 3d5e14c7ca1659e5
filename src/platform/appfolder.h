#pragma once
// The application folder: the folder of the running executable. Database files, settings
// files and prints live there. Tests point it at a temporary folder of their own.
#include <QString>

namespace platform {

// The folder of the executable (no trailing separator), unless overridden.
QString appFolder();
// Points the application folder elsewhere (tests, benchmarks); an empty path restores the default.
void setAppFolder(const QString& folder);
// appFolder() + "/" + fileName.
QString appFile(const QString& fileName);
// The folder of the application folder that keeps the jobs printed to PDF files where the system
// has no printer.
inline constexpr const char* kPrintsFolder = "prints";

// The running program's own file, unless overridden.
QString programFile();
// Points it elsewhere (tests, which must not risk their own program); empty restores the default.
void setProgramFile(const QString& path);
// The file the user starts, beside the program's own (platform/starter.h): its name without the
// program's "-window"; the program's own file where that is not so named.
QString starterFile();

}  // namespace platform
