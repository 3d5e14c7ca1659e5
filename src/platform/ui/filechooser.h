#pragma once
// The program's own file dialog, to open or to save a file: places (the home folder and the
// removable disks mounted, diskplaces.h), the folder's folders and its files (those the chosen type
// takes) with sizes and dates, sorted by the column clicked, a name box ("~" the home folder), a
// new folder, OK and Cancel, in Chinese. Nothing of it waits on a disk on the window thread: the
// folder it opens on, every folder it lists, a new folder and the name typed or chosen are looked
// at on a thread of their own (ui::runOffWindow), and each place on one of its own. A disk that does not answer within a
// few seconds (a USB stick that hangs) is told as not answering: the dialog then opens on the home
// folder, or stays as it was, with what was typed. Qt's own dialog looks at the files of the folder
// it shows, and at the name typed, on the window thread, and stands still for as long as the stick
// hangs.
#include <QString>

class QWidget;

namespace ui {

// `save`: a file to write (one that is there is replaced only when the user says so); otherwise a
// file that is there, to read. `filter` in Qt's form ("文本文件(*.mdb);;ALL File(*)"); `start` a
// folder, or a file (its folder shown, its name in the box), or "" for the folder last chosen
// (the working folder at first). Returns the whole path chosen; "" when cancelled, or when
// `parent` went meanwhile.
QString chooseFile(QWidget* parent, bool save, const QString& title, const QString& filter,
                   const QString& start);

// How long the dialog waits for a disk: three seconds, or what a test set (0: the default).
void setChooserWaitMsForTesting(int ms);

}  // namespace ui
