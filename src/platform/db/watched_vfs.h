#pragma once
// SQLite's own reads and writes as signs of life. Every connection of the program opens its file
// through a thin layer over the system's file access (an SQLite VFS that hands each call on
// unchanged) which tells the thread's watch (platform::alive) each time a read, a write or a flush
// of a file returns: a statement that reads a whole file inside one of its steps (an integrity
// check walks every page there, where no progress handler is called) is seen to go on as long as
// its disk answers, and a disk that gives nothing is seen to be silent.

namespace db {

// The layer's name for sqlite3_open_v2, registered (not as the default) at the first call.
const char* watchedVfs();

}  // namespace db
