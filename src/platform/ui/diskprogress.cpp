#include "platform/ui/diskprogress.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/filewrite.h"

namespace ui {
namespace {

// The bar's share of a copy itself, or of the reads of a job that reads (all it said it would
// read); the steps after it (the copies written through to the disk and read back, the old files
// kept, the renames, the checks) fill the rest.
constexpr double kCopyShare = 0.8;
// A disk quiet this long is said to be waited for.
constexpr int kWaitingMs = 2000;
constexpr int kBarSteps = 1000;

}  // namespace

void DiskProgress::update(const DiskWorkState& state) {
  state_ = state;
  double share = 0;
  bool over = false;
  if (bar_ == Bar::ByFileRead) {
    // All the reads the job said it would make; where it said none, the file it reads.
    share = state.planned > 0 ? double(state.read) / double(state.planned)
            : state.fileSize > 0 ? double(state.fileDone) / double(state.fileSize)
                                 : 0.0;
    over = state.planned > 0 && state.read >= state.planned;
  } else {
    if (state.total <= 0) return;
    share = double(state.done) / double(state.total);
    over = state.done >= state.total;
  }
  if (over && !copied_) {
    copied_ = true;
    lastStep_ = state.step;
  }
  if (over && state.step != lastStep_) {
    lastStep_ = state.step;
    afterCopy_ += (1.0 - afterCopy_) / 3;
  }
  // Never back, and never full before the end.
  fraction_ = std::max(fraction_, kCopyShare * std::min(share, 1.0) + (1 - kCopyShare) * afterCopy_);
}

QString DiskProgress::doing() const {
  if (state_.quietMs >= kWaitingMs) return QStringLiteral("等待磁盘响应...");
  // A job that reads says what it does in its own words until its end.
  if (bar_ == Bar::ByFileRead || !copied_) return busy_;
  const QString& step = state_.step;
  if (step.startsWith(QLatin1String("journal")) || step.startsWith(QLatin1String("rename")) ||
      step.startsWith(QLatin1String("remove")))
    return QStringLiteral("正在换上新文件...");
  return QStringLiteral("正在写入磁盘...");
}

QString DiskProgress::reading() const {
  if (state_.file.isEmpty()) return {};
  return QStringLiteral("正在读取 %1：%2 / %3")
      .arg(QDir::toNativeSeparators(state_.file), platform::sizeText(state_.fileDone),
           platform::sizeText(state_.fileSize));
}

QString DiskProgress::lastSign() const {
  if (state_.quietMs < 1000) return QStringLiteral("磁盘正在响应");
  return QStringLiteral("磁盘 %1 秒没有响应").arg(state_.quietMs / 1000);
}

DiskProgressWindow::DiskProgressWindow(const QString& title)
    : doing_(new QLabel(this)), bar_(new QProgressBar(this)), reading_(new QLabel(this)), lastSign_(new QLabel(this)) {
  setObjectName(QStringLiteral("diskProgress"));
  setWindowTitle(title);
  setWindowModality(Qt::ApplicationModal);
  doing_->setObjectName(QStringLiteral("doing"));
  bar_->setObjectName(QStringLiteral("bar"));
  reading_->setObjectName(QStringLiteral("reading"));
  lastSign_->setObjectName(QStringLiteral("lastSign"));
  for (QLabel* label : {doing_, reading_}) label->setWordWrap(true);
  bar_->setRange(0, kBarSteps);
  bar_->setValue(0);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(doing_);
  layout->addWidget(bar_);
  layout->addWidget(reading_);
  layout->addWidget(lastSign_);
  setMinimumWidth(480);
}

void DiskProgressWindow::showProgress(const DiskProgress& progress) {
  doing_->setText(progress.doing());
  bar_->setValue(int(progress.fraction() * kBarSteps));
  reading_->setText(progress.reading());
  lastSign_->setText(progress.lastSign());
}

void DiskProgressWindow::closeEvent(QCloseEvent* event) {
  closed_ = true;
  event->accept();
}

}  // namespace ui
