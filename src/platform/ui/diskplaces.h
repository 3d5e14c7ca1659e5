#pragma once
// The places a file dialog offers beside the folder it shows: the home folder, then the removable
// disks the desktop has mounted (a USB stick, a card, a disk on a cable): the folders mounted
// directly under /media, /media/<user>, /run/media/<user> or /mnt. Which folders are mounted
// comes from the system's table of mounts, which answers without asking any disk; whether a place
// answers is looked at on a thread of its own (lookAtPlace), so that a stick that hangs holds up
// nothing but its own look.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

namespace ui {

struct Place {
  QString name;  // as the list shows it: 主文件夹, or the disk's folder (its label, as a rule)
  QString path;
};

// The mount points in `mountinfo` (the text of /proc/self/mountinfo) directly under one of
// `roots`, in the table's order, each once; a root itself is none.
QStringList mountedUnder(const QByteArray& mountinfo, const QStringList& roots);

// The home folder, then the removable disks mounted now.
std::vector<Place> places();

// A place's look: whether its disk answered, and whether the place can be listed.
struct PlaceLook {
  std::mutex mutex;
  bool answered = false;
  bool usable = false;
};

// Starts a look at `path` on a thread of its own, or hands back the one still under way there
// (a disk that hangs keeps one thread waiting, however often it is looked at).
std::shared_ptr<PlaceLook> lookAtPlace(const QString& path);

// Tests: the folders removable disks count under (empty: the desktop's own).
void setRemovableDiskRootsForTesting(const QStringList& roots);

}  // namespace ui
