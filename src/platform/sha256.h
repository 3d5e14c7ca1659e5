#pragma once
// SHA-256 of bytes handed in slices, as the journals of backups and restores record what a file
// holds. The digest is the same whichever code computes it: the system's crypto library where it
// is installed (opened at the first hash, not at start-up; it uses the processor's hashing
// instructions, several times as fast as a plain implementation on a copy read back from a fast
// disk), Qt's own otherwise.
#include <QByteArray>
#include <memory>

namespace platform {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(const char* data, qsizetype size);
  void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
  // The digest of every byte added so far, in lower-case hex; more may be added after.
  QByteArray hex() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
