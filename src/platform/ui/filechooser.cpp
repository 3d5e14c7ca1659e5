#include "platform/ui/filechooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/diskjob.h"
#include "platform/ui/prompts.h"

namespace ui {
namespace {

int waitForTesting = 0;
int waitMs() { return waitForTesting > 0 ? waitForTesting : 3000; }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// What a path names on its disk.
enum class Kind { Nothing, NoFolder, File, Folder, Other };

Kind kindOf(const QString& path) {
  const QFileInfo file(path);
  if (file.isDir()) return Kind::Folder;
  if (file.isFile()) return Kind::File;
  if (file.exists() || file.isSymLink()) return Kind::Other;
  return QFileInfo(file.absolutePath()).isDir() ? Kind::Nothing : Kind::NoFolder;
}

// A folder's folders and the files its patterns take, by name.
struct Listing {
  bool readable = false;
  QStringList folders, files;
};

Listing list(const QString& folder, const QStringList& patterns) {
  const QDir dir(folder);
  Listing l;
  l.readable = dir.exists() && dir.isReadable();
  if (!l.readable) return l;
  const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase | QDir::LocaleAware;
  l.folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order);
  l.files = dir.entryList(patterns, QDir::Files, order);
  return l;
}

// The patterns of each type of a filter in Qt's form: "文本文件(*.mdb);;ALL File(*)".
std::vector<QStringList> patternsOf(const QStringList& types) {
  static const QRegularExpression inBrackets(QStringLiteral("\\(([^()]*)\\)\\s*$"));
  std::vector<QStringList> patterns;
  for (const QString& type : types) {
    const QRegularExpressionMatch m = inBrackets.match(type);
    const QString list = m.hasMatch() ? m.captured(1) : type;
    QStringList p = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.isEmpty()) p << QStringLiteral("*");
    patterns.push_back(p);
  }
  return patterns;
}

class Chooser : public QDialog {
 public:
  Chooser(QWidget* parent, bool save, const QString& title, const QString& filter)
      : QDialog(parent), save_(save) {
    setObjectName(QStringLiteral("fileChooser"));
    setWindowTitle(!title.isEmpty() ? title : save ? QStringLiteral("另存为") : QStringLiteral("打开"));
    auto* grid = new QGridLayout(this);
    where_ = new QLineEdit(this);
    where_->setObjectName(QStringLiteral("folder"));
    where_->setReadOnly(true);
    auto* up = new QPushButton(QStringLiteral("上一级"), this);
    up->setObjectName(QStringLiteral("up"));
    up->setAutoDefault(false);
    folders_ = new QListWidget(this);
    folders_->setObjectName(QStringLiteral("folders"));
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("files"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("types"));
    const QStringList types = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    types_->addItems(types.isEmpty() ? QStringList{QStringLiteral("所有文件 (*)")} : types);
    patterns_ = patternsOf(types.isEmpty() ? QStringList{QStringLiteral("(*)")} : types);
    ok_ = new QPushButton(save ? QStringLiteral("保存") : QStringLiteral("打开"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    // Enter takes the name in the box; in a list it opens the folder or takes the file chosen
    // there, and nothing else.
    ok_->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    grid->addWidget(new QLabel(save ? QStringLiteral("保存在：") : QStringLiteral("查找范围："), this), 0, 0);
    grid->addWidget(where_, 0, 1, 1, 2);
    grid->addWidget(up, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("文件夹"), this), 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("文件"), this), 1, 2, 1, 2);
    grid->addWidget(folders_, 2, 0, 1, 2);
    grid->addWidget(files_, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("文件名："), this), 3, 0);
    grid->addWidget(name_, 3, 1, 1, 2);
    grid->addWidget(ok_, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("文件类型："), this), 4, 0);
    grid->addWidget(types_, 4, 1, 1, 2);
    grid->addWidget(cancel, 4, 3);
    grid->addWidget(status_, 5, 0, 1, 4);
    resize(560, 380);
    name_->setFocus();

    connect(up, &QPushButton::clicked, this, [this] {
      // Worked out from the path alone: QDir::cdUp would look at the disk here.
      const QString parent = QFileInfo(folder_).absolutePath();
      if (parent != folder_) showFolder(parent, false);
    });
    connect(folders_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
      showFolder(QDir(folder_).filePath(item->text()), false);
    });
    connect(files_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
      if (item) name_->setText(item->text());
    });
    connect(files_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
      name_->setText(item->text());
      accept();
    });
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { showFolder(folder_, false); });
    connect(name_, &QLineEdit::returnPressed, this, &Chooser::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &Chooser::accept);
  }

  QString chosen() const { return chosen_; }

  // Shows the folder `start` (or that of the file `start`, its name in the box), or the home
  // folder where it cannot be shown. False when the dialog went meanwhile.
  bool openOn(const QString& start) {
    const QPointer<Chooser> self(this);
    const auto kind = look<Kind>([start] { return kindOf(start); });
    if (!self) return false;
    QString folder = start;
    if (kind && *kind != Kind::Folder) {
      folder = QFileInfo(start).absolutePath();
      if (*kind != Kind::NoFolder) name_->setText(QFileInfo(start).fileName());
    }
    const Shown result = kind ? showFolder(folder, true) : Shown::NotAnswering;
    if (result == Shown::Yes || result == Shown::Gone) return result == Shown::Yes;
    if (result == Shown::NotAnswering) {
      tell(QStringLiteral("%1 %2 秒没有响应（U 盘或移动硬盘出了故障？），程序不再等它，现在显示主文件夹 %3。")
               .arg(shown(folder))
               .arg(waitMs() / 1000)
               .arg(shown(QDir::homePath())));
      if (!self) return false;
    }
    return showFolder(QDir::homePath(), true) != Shown::Gone;
  }

  // Takes the name typed, once it has been looked at: a folder is opened; a file to open must be
  // there, one to save over is replaced only at the user's word.
  void accept() override {
    const QString typed = name_->text();
    if (typed.trimmed().isEmpty()) return;
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(typed) ? typed : QDir(folder_).filePath(typed));
    const QPointer<Chooser> self(this);
    const auto kind = look<Kind>([path] { return kindOf(path); });
    if (!self) return;
    if (!kind) {
      tell(QStringLiteral("%1 %2 秒没有响应（U 盘或移动硬盘出了故障？），程序不再等它。请换一个位置，或稍后再试。")
               .arg(shown(QFileInfo(path).absolutePath()))
               .arg(waitMs() / 1000));
      return;
    }
    switch (*kind) {
      case Kind::Folder:
        if (showFolder(path, false) == Shown::Yes) name_->clear();
        return;
      case Kind::NoFolder:
        return tell(QStringLiteral("找不到文件夹 %1，请检查路径后再试。").arg(shown(QFileInfo(path).absolutePath())));
      case Kind::Other:
        return tell(QStringLiteral("%1 不是一个普通文件，请换一个文件名。").arg(shown(path)));
      case Kind::Nothing:
        if (!save_) return tell(QStringLiteral("找不到文件 %1，请检查文件名后再试。").arg(shown(path)));
        break;
      case Kind::File:
        if (save_ && prompts().message(QStringLiteral("%1 已存在。\n要替换它吗？").arg(shown(path)), windowTitle(),
                                       Icon::Warning, Buttons::YesNo, Answer::No) != Answer::Yes)
          return;
        break;
    }
    if (!self) return;
    chosen_ = path;
    setDialogFolder(QFileInfo(path).absolutePath());
    QDialog::accept();
  }

 private:
  // What `what` finds, looked at off the window thread while the window goes on; none when the
  // disk did not answer within the wait (the look is left behind).
  template <class T>
  std::optional<T> look(std::function<T()> what) {
    const QPointer<Chooser> self(this);
    auto found = std::make_shared<T>();
    status_->setText(QStringLiteral("正在读取磁盘..."));
    const DiskWorkEnd end = runOffWindow(
        [found, what](DiskWork&) { *found = what(); },
        [self](const DiskWorkState& state) {
          if (self && state.quietMs >= 500) self->status_->setText(QStringLiteral("等待磁盘响应..."));
        },
        waitMs());
    if (self) status_->clear();
    if (end.is != DiskWorkEnd::Is::Done) return std::nullopt;
    return *found;
  }

  void tell(const QString& text) { prompts().message(text, windowTitle(), Icon::Warning, Buttons::Ok, Answer::Ok); }

  // Lists `folder` and shows it; where it cannot be listed, says why (unless `quiet`) and shows
  // what it showed.
  enum class Shown { Yes, NotAnswering, Unreadable, Gone };
  Shown showFolder(const QString& folder, bool quiet) {
    const QPointer<Chooser> self(this);
    const QStringList patterns = patterns_[size_t(std::max(0, types_->currentIndex()))];
    const auto listing = look<Listing>([folder, patterns] { return list(folder, patterns); });
    if (!self) return Shown::Gone;
    if (!listing) {
      if (!quiet)
        tell(QStringLiteral("%1 %2 秒没有响应（U 盘或移动硬盘出了故障？），程序不再等它。")
                 .arg(shown(folder))
                 .arg(waitMs() / 1000));
      return self ? Shown::NotAnswering : Shown::Gone;
    }
    if (!listing->readable) {
      if (!quiet) tell(QStringLiteral("找不到或打不开文件夹 %1。").arg(shown(folder)));
      return self ? Shown::Unreadable : Shown::Gone;
    }
    folder_ = QDir::cleanPath(folder);
    where_->setText(shown(folder_));
    folders_->clear();
    files_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& f : listing->folders) folders_->addItem(new QListWidgetItem(folderIcon, f));
    for (const QString& f : listing->files) files_->addItem(new QListWidgetItem(fileIcon, f));
    return Shown::Yes;
  }

  bool save_;
  QString folder_, chosen_;
  QLineEdit* where_;
  QListWidget* folders_;
  QListWidget* files_;
  QLineEdit* name_;
  QComboBox* types_;
  QPushButton* ok_;
  QLabel* status_;
  std::vector<QStringList> patterns_;
};

}  // namespace

QString chooseFile(QWidget* parent, bool save, const QString& title, const QString& filter,
                   const QString& start) {
  // On the heap and watched: a deletion of its parent that was pending may be carried out by an
  // event loop the dialog runs (its own, or a look's), and takes the dialog with it.
  QPointer<Chooser> dialog(new Chooser(parent, save, title, filter));
  const QString from = !start.isEmpty() ? typedPath(start) : dialogFolder();
  if (!dialog->openOn(from)) {
    delete dialog.data();
    return {};
  }
  const int result = dialog->exec();
  if (!dialog) return {};
  const QString chosen = result == QDialog::Accepted ? dialog->chosen() : QString();
  delete dialog.data();
  return chosen;
}

void setChooserWaitMsForTesting(int ms) { waitForTesting = ms; }

}  // namespace ui
