#pragma once
// What a disk is, as the system knows it: the file system's own identity (its UUID, or the serial
// a FAT, exFAT or NTFS disk carries), which a disk keeps wherever and however often it is mounted,
// and what kind of disk it is (the computer's own, a USB stick, a USB hard disk), for what the
// user is told. Asked of the system's tables and, where they say nothing, of the disk's first
// sectors (the administrator and the group `disk` may read them); nothing is written.
#include <QString>

namespace platform {

struct DiskIdentity {
  enum class Kind {
    Own,        // the computer's own disk (or its memory)
    Stick,      // a removable disk on USB: a USB stick, a card
    Drive,      // a disk on USB that is not removable: a USB hard disk
    Removable,  // another disk of its own mounted there, of no kind the system tells
  };
  QString id;  // "uuid:" and the hex digits of its UUID or serial, or "fsid:…" (the file system's
               // number for itself, taken from its UUID); "" where the system gives none
  Kind kind = Kind::Removable;
  // Its file system keeps each file's number (inode) for as long as the file lives, across
  // mounts (FAT and exFAT number their files anew at every mount).
  bool keepsFileNumbers = false;
};

// The disk the folder `folder` is on (links followed); its id "" where it cannot be looked at.
DiskIdentity diskIdentity(const QString& folder);

}  // namespace platform
