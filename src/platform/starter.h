#pragma once
// The process the desktop (or a shell) starts (the file the user starts, a small program of its
// own: src/starter/) holds the application folder and waits; the program runs in a child of it,
// and the process started ends with it: its exit code, or its signal. A signal to end it (a
// logout's, Ctrl+C) goes on to the program. This side of it is the program's.
//
// Why: a job left behind on a disk that does not answer (ui/diskjob.h) may hold a thread of the
// program in the system's wait for the disk's answer, which nothing ends, a kill included, until
// the disk answers or is pulled; a process with such a thread does not end, and keeps its files
// (its connection to the display: its windows) open. So the process started does not wait for the
// program's last thread. It ends, and the folder is free for a next start (folderlock.h: the lock
// is its own, never the program's), as soon as the program has ended as far as its user goes:
// - the program says so, ending while a thread of it cannot end (endStarterNow);
// - its main thread has ended (a kill, or its code), or a kill of it is under way;
// - it crashed: a fatal fault (its handler says so), or its core being written;
// - a signal passed on to it has not ended it within a few seconds.
// Where it ends so, it cuts the program's connection to the display first (the program handed
// it over, handDisplayToStarter): the X server takes the program's windows away, frozen or not.
// What is left of the program ends as soon as its disk lets its thread go, without a further
// step: it was killed with the process started (the system's signal on the parent's end).
//
// The process started also answers a next start of the same folder (FolderLock::asks): it asks
// the program to bring its window to the front, and passes on whether one is on the screen.
#include <QString>
#include <functional>

namespace platform {

// First in `main`: where the program was started by its process started (the file the user
// starts, src/starter/, which execs the program in a child of it), takes the line to it that it
// handed over (its descriptor's number in kStarterLineVariable, cleared here). From then on a
// FolderLock of the folder of the program's own file is the lock the process started took, in the
// same state (held, held by another copy, a folder this user cannot write, or not to be had), and
// taken again by the process started where the program takes it again. Where the program was started
// otherwise (its own file run directly, a test), nothing: the program runs in the process
// started and takes the lock itself.
void joinStarter();
// The program's end while a thread of it cannot end (ui::endOfMain): the process started ends
// with `code` at once. Nothing where the program was not started apart.
void endStarterNow(int code);
// The program's connection to the display (its socket), for the process started to cut should
// the program end with a thread left behind. Nothing where the program was not started apart.
void handDisplayToStarter(int socket);
// From now on a next start of the folder is answered: `showWindow`, on the window thread, brings
// the program's window to the front and says whether one is on the screen. Nothing where the
// program was not started apart.
void answerNextStarts(std::function<bool()> showWindow);

}  // namespace platform
