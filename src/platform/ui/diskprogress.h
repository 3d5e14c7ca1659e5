#pragma once
// What a job on another device's disk (runOffWindow) shows of itself while it runs, in one way
// wherever it is shown: on the backup's and the restore's form (its bar and its start button) and
// in the window of a start that finishes or undoes a set a job cut short.
//   - How far it is, from 0 to 1. A job that reports its own progress (a copy, `ByOwnProgress`)
//     fills the first 80 % with it, and every step on disk after it a third of what is left,
//     never all of it before the end; a job that reports none (`ByFileRead`), by the bytes read
//     of all the files it said it would read (platform::planReading), in the same share, the
//     steps after them filling the rest as after a copy (of the file it reads, where it said
//     none). The bar never goes back.
//   - What it does: the caller's words while it copies or reads ("正在备份..."), "正在写入磁盘..."
//     and "正在换上新文件..." after a copy, "等待磁盘响应..." after 2 s without a sign of life.
//   - The file it reads and how far ("正在读取 /media/u/b.mdb：12.0 MB / 118.0 MB").
//   - The disk's last sign of life ("磁盘正在响应", "磁盘 25 秒没有响应").
#include <QString>
#include <QWidget>

#include "platform/ui/diskjob.h"

class QLabel;
class QProgressBar;

namespace ui {

class DiskProgress {
 public:
  enum class Bar { ByOwnProgress, ByFileRead };
  DiskProgress(QString busy, Bar bar) : busy_(std::move(busy)), bar_(bar) {}
  void update(const DiskWorkState& state);
  double fraction() const { return fraction_; }
  QString doing() const;
  QString reading() const;
  QString lastSign() const;

 private:
  QString busy_;
  Bar bar_;
  DiskWorkState state_;
  bool copied_ = false;
  QString lastStep_;
  double afterCopy_ = 0;
  double fraction_ = 0;
};

// A window of its own for a job that has no form (the start's): the caller's title, what the job
// does, the bar, the file it reads and the disk's last sign of life. Modal for the whole program,
// so that the user's input reaches it alone; a close of it is taken (closed()), and the caller
// leaves the job (runOffWindow's `closed`).
class DiskProgressWindow : public QWidget {
 public:
  explicit DiskProgressWindow(const QString& title);
  void showProgress(const DiskProgress& progress);
  bool closed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* doing_;
  QProgressBar* bar_;
  QLabel* reading_;
  QLabel* lastSign_;
  bool closed_ = false;
};

}  // namespace ui
