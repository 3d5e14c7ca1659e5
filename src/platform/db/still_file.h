#pragma once
// A database file read as its bytes stand, through the connection's own handle of it, while a
// read on that connection keeps them still: the whole of the data in the file alone (its log
// folded in and emptied first), no other connection able to change a byte of it until the read
// ends. Other connections go on writing meanwhile: what they commit goes to the log, which is not
// folded into the file while the read lasts. A backup streams such a file straight to its disk
// instead of first taking a copy of it page by page.
#include <QByteArray>
#include <functional>
#include <memory>

namespace db {

class Database;

class StillFile {
 public:
  // Begins such a read of the file of `db` (a connection of the program's, in write-ahead log
  // mode, nothing else running on it). None where it cannot be had: another connection keeps the
  // log from being emptied (it reads, or writes again at once) or the file is of another kind; the
  // caller then copies the file page by page. Throws nothing.
  static std::unique_ptr<StillFile> of(std::shared_ptr<Database> db);
  ~StillFile();  // ends the read
  StillFile(const StillFile&) = delete;
  StillFile& operator=(const StillFile&) = delete;

  // The bytes of the file: its pages.
  qint64 size() const { return size_; }
  // Reads the file in order, in slices of 1 MiB, handing each to `slice` until it returns false.
  // False, errno set, where a read failed (or `slice` refused one).
  bool read(const std::function<bool(const QByteArray& slice)>& slice) const;

 private:
  StillFile(std::shared_ptr<Database> db, void* file, qint64 size);
  std::shared_ptr<Database> db_;
  void* file_;  // SQLite's handle of the file (sqlite3_file)
  qint64 size_;
};

}  // namespace db
