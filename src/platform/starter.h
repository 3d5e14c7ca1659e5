#pragma once
// The process the desktop (or a shell) starts holds the application folder and waits; the program
// runs in a child of it, and the process started ends with it: its exit code, or its signal. A
// signal to end it (a logout's, Ctrl+C) goes on to the program.
//
// Why: a job left behind on a disk that does not answer (ui/diskjob.h) may hold a thread of the
// program in the system's wait for the disk's answer, which nothing ends, a kill included, until
// the disk answers or is pulled; a process with such a thread does not end. The program that ends
// so says it first (endStarterNow), and the process started ends at once with the lock of the
// folder (folderlock.h): a next start finds the folder free. What is left of the program ends as
// soon as its disk lets its thread go, without a further step: it was killed with the process
// started (the system's signal on the parent's end).
#include <QString>

namespace platform {

// First in `main`, while the process has one thread: the lock of the folder of the program's own
// file is taken, then the program forked. In the process started, returns only its end, as
// `main` is to return it (>= 0); in the program, -1 (and a FolderLock of that folder there is
// the lock the process started took, in the same state: held, held by another copy, or not to be
// had). Where no child can be made, -1 at once: the program runs in the process started, as
// before.
int startApart();
// The program's end while a thread of it cannot end (ui::endOfMain): the process started ends
// with `code` at once. Nothing where the program was not started apart.
void endStarterNow(int code);

}  // namespace platform
