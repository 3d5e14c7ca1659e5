#pragma once
// What the program does around its main window: before it, the default font; once it is on
// screen, the windows' icon, the database files (created where missing) and the help page (copied
// where missing).
#include <QStringList>
#include <functional>

class QWidget;

namespace app {

// Sets the application's font (宋体 9 pt, as mapped), locale (Chinese, China) and the
// translation of Qt's own texts.
void setUpLook();
// Sets the windows' icon (the logo, drawn at three sizes).
void setUpWindowIcon();
// Opens each database file of the program once, which creates the missing ones. Returns a
// message for each file that could not be opened or created (empty when all is well).
QStringList prepareDataFiles();
// Claims the application folder for this copy of the program, for as long as it runs. False,
// told in a message box, where the folder's lock cannot be had, and the caller ends: another
// copy of this user's runs there ("already running" only where that copy, asked, brought a window
// of its own to the front within kAskRunningCopyMs; otherwise, the lock taken again in turns all
// that while, that it has not ended and does not answer), a copy of another user runs there (that
// user named), the folder cannot be written (why: a disk that takes no writes, or a folder this
// user may not write), or the folder cannot be opened or locked.
inline constexpr int kAskRunningCopyMs = 3000;
bool claimApplicationFolder();
// From now on a next start of the folder brings this copy's window to the front (the question
// before it, if one is up) and hears that it is on the screen.
void answerNextStarts(QWidget* mainWindow);
// Finishes or undoes a restore or a backup that the end of the program cut short (a journal that
// cannot be read, or that names files the program does not write there, is set aside and nothing
// it names is touched). Returns what the user is to be told ("" when there was nothing); the
// journals of what it finished or undid stay until endCutShortWork, so that a start after a kill
// before the message tells it again. Runs before any database file is opened.
struct CutShortWork {
  QString message;
  bool trouble = false;  // something could not be finished, undone or read
  QStringList told;      // the journals whose outcome the message tells
  // The user closed the window that showed the work: it was left where it was, as a kill leaves
  // it, for the next start; the program ends (nothing else was taken up, nothing is said).
  bool closed = false;
};
// What a set names is looked at off the window thread; a disk that does not answer within the
// disk's wait is told as not answering and treated as away (its journal stays, the question is
// asked). Work that lasts more than half a second shows a window with how far it is, which takes
// a close.
CutShortWork resumeCutShortWork();
// Before a backup or a restore (`newJob`, "数据备份") makes anything: a set of either job that
// its journal still keeps is taken up as a start takes it up (finished, undone or set aside, and
// told), its disk asked after where it cannot be seen ("否" gives it up, as at a start). True
// when no journal is kept any longer, so that the new job may go on; false (the set kept) when
// it may not, or when the user closed the window of the work (the program then ends).
bool earlierWorkSettled(const QString& newJob);
// What a failed backup or restore whose journal stays (`journal`: its disk went away between
// its renames, and the undo could not reach it either) says of its files: what each holds, looked
// at off the window thread within the disk's wait (the new data, the older data, something else,
// gone, or not to be seen now), whether they belong together as far as that is known, and that a
// start with their folder there finishes or undoes the set. "" when no journal keeps the set open.
QString leftOpenAfterFailure(const QString& journal);
// Files named in a message, joined with "、": by their names alone (the application folder's),
// or whole.
QString fileList(const QStringList& paths, bool namesOnly);
// Once the user has been told: the journals told go, then the temporary files that writes cut
// short left in the application folder (never anything else, and nothing while a journal stays).
void endCutShortWork(const CutShortWork& work);
// Ends the program without asking: every form unloaded and every event loop left (the repair's
// "退出", and a job left while it changed the live files). Tests replace it (an empty function
// restores the default).
void endProgram();
void setProgramEndForTesting(std::function<void()> end);
// Prepares the database files and the help page, after resumeCutShortWork (its message shown)
// and endCutShortWork; a file that could not be prepared is reported in a message box. Where the
// user closed the window of the start's work, the program ends instead (endProgram).
void prepareFiles();
// What waits until the main window is on screen: the windows' icon, then the files.
void finishStart();
// The look, then what waits for the main window.
void prepareApplication();

}  // namespace app
