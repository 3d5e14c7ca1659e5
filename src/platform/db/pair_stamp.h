#pragma once
// The stamp that says two database copies belong together: a backup writes one stamp (the
// time it was made and a random id) into each of its copies before they are put in place, and a
// restore reads both before it replaces anything. The stamp lives in the two fields of the database
// file's header kept for the application, which the program's files leave at 0: a copy made
// before stamps were written carries none.
#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace db::dbfile {

struct PairStamp {
  QString made;  // when the backup was made, "yyyy-MM-dd HH:mm:ss"
  QString id;    // eight hex digits, drawn at random (never all 0)
  bool operator==(const PairStamp&) const = default;
};

// A stamp for a backup made now.
PairStamp newPairStamp();
// Writes `stamp` into the database file `path` (a copy not yet in place), replacing any stamp
// it carried. Throws Error.
void writePairStamp(const QString& path, const PairStamp& stamp);
// Writes `stamp` into `header`, the first bytes (at least the header's 100) of a database file as
// they are copied, as `writePairStamp` writes it into a file (`path` names the file in a
// failure). Throws Error.
void stampHeader(QByteArray& header, const PairStamp& stamp, const QString& path);
// The stamp of the database file `path`, read without changing anything there; none when it
// carries none. Throws Error when the file cannot be read as a database, or carries a stamp of
// another shape.
std::optional<PairStamp> pairStampOf(const QString& path);
// Whether the files read as `stamps` (each file's path and its stamp) belong together: none
// when they do (one stamp on every file, or none on any, as a backup made before stamps),
// otherwise which backup each file is from, in words for a message.
using StampedFile = std::pair<QString, std::optional<PairStamp>>;
std::optional<QString> notOnePair(const std::vector<StampedFile>& stamps);
// Takes the stamp out of the database file `path` (a restore's copy: the live data is no
// backup). Throws Error.
void removePairStamp(const QString& path);
// The eight bytes of the header's two fields that carry `stamp`, as a file holds them. Throws Error
// where it is not of the program's shape.
QByteArray pairStampFields(const PairStamp& stamp);
// Those eight bytes as the file open as `fd` holds them (stamped or not); none where they cannot
// be read.
std::optional<QByteArray> pairStampFieldsOf(int fd);
// Takes the stamp out of `bytes`, the part of a database file that begins at `from`, as
// `removePairStamp` takes it out of the file (what of it lies in that part).
void removePairStamp(qint64 from, QByteArray& bytes);

}  // namespace db::dbfile
