#include "platform/ui/filechooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

#include "platform/filesteps.h"
#include "platform/filewrite.h"
#include "platform/ui/diskjob.h"
#include "platform/ui/diskplaces.h"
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

// One folder or file of a listing.
struct Entry {
  QString name;
  bool folder = false;
  qint64 bytes = 0;
  QDateTime modified;
};

// A folder's folders and the files its patterns take (no hidden ones).
struct Listing {
  bool readable = false;
  std::vector<Entry> entries;
};

Listing list(const QString& folder, const QStringList& patterns) {
  const QDir dir(folder);
  Listing l;
  l.readable = dir.exists() && dir.isReadable();
  if (!l.readable) return l;
  for (const QFileInfo& f : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
    l.entries.push_back({f.fileName(), true, 0, f.lastModified()});
  for (const QFileInfo& f : dir.entryInfoList(patterns, QDir::Files))
    l.entries.push_back({f.fileName(), false, f.size(), f.lastModified()});
  return l;
}


// The columns of the file list.
enum Column { NameColumn, SizeColumn, DateColumn };

// A row of the file list: folders stand before files whichever way the list is sorted; sizes and
// dates sort by their value, names as the language orders them.
class Row : public QTreeWidgetItem {
 public:
  Row(const Entry& e, const QIcon& icon) : entry_(e) {
    setIcon(NameColumn, icon);
    setText(NameColumn, e.name);
    if (!e.folder) {
      setText(SizeColumn, platform::sizeText(e.bytes));
      setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    setText(DateColumn, e.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  }
  const Entry& entry() const { return entry_; }

  bool operator<(const QTreeWidgetItem& other) const override {
    const Entry& o = static_cast<const Row&>(other).entry_;
    if (entry_.folder != o.folder) {
      const bool descending = treeWidget() && treeWidget()->header()->sortIndicatorOrder() == Qt::DescendingOrder;
      return entry_.folder != descending;
    }
    const int byName = QString::localeAwareCompare(entry_.name.toLower(), o.name.toLower());
    switch (treeWidget() ? treeWidget()->sortColumn() : NameColumn) {
      case SizeColumn:
        if (entry_.bytes != o.bytes) return entry_.bytes < o.bytes;
        break;
      case DateColumn:
        if (entry_.modified != o.modified) return entry_.modified < o.modified;
        break;
      default:
        break;
    }
    return byName < 0;
  }

 private:
  Entry entry_;
};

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
    auto* newFolder = new QPushButton(QStringLiteral("新建文件夹"), this);
    newFolder->setObjectName(QStringLiteral("newFolder"));
    newFolder->setAutoDefault(false);
    places_ = new QListWidget(this);
    places_->setObjectName(QStringLiteral("places"));
    places_->setMaximumWidth(170);
    places_->setIconSize(QSize(16, 16));
    files_ = new QTreeWidget(this);
    files_->setObjectName(QStringLiteral("files"));
    files_->setRootIsDecorated(false);
    files_->setAllColumnsShowFocus(true);
    files_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("修改日期")});
    files_->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    files_->header()->setStretchLastSection(false);
    files_->setColumnWidth(SizeColumn, 90);
    files_->setColumnWidth(DateColumn, 130);
    // A column's first click sorts it upwards, its next the other way.
    for (int column : {NameColumn, SizeColumn, DateColumn})
      files_->headerItem()->setData(column, Qt::InitialSortOrderRole, int(Qt::AscendingOrder));
    files_->setSortingEnabled(true);
    files_->sortByColumn(NameColumn, Qt::AscendingOrder);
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
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(up);
    buttons->addWidget(newFolder);
    grid->addLayout(buttons, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("位置"), this), 1, 0);
    grid->addWidget(places_, 2, 0);
    grid->addWidget(files_, 1, 1, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("文件名："), this), 3, 0);
    grid->addWidget(name_, 3, 1, 1, 2);
    grid->addWidget(ok_, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("文件类型："), this), 4, 0);
    grid->addWidget(types_, 4, 1, 1, 2);
    grid->addWidget(cancel, 4, 3);
    grid->addWidget(status_, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    resize(760, 440);
    setTabOrder(name_, ok_);
    setTabOrder(ok_, types_);
    setTabOrder(types_, cancel);
    setTabOrder(cancel, where_);
    setTabOrder(where_, up);
    setTabOrder(up, newFolder);
    setTabOrder(newFolder, places_);
    setTabOrder(places_, files_);
    setTabOrder(files_, name_);
    name_->setFocus();

    connect(up, &QPushButton::clicked, this, [this] {
      // Worked out from the path alone: QDir::cdUp would look at the disk here.
      const QString parent = QFileInfo(folder_).absolutePath();
      if (parent != folder_) showFolder(parent, false);
    });
    connect(newFolder, &QPushButton::clicked, this, &Chooser::makeNewFolder);
    connect(places_, &QListWidget::itemClicked, this, &Chooser::openPlace);
    connect(places_, &QListWidget::itemActivated, this, &Chooser::openPlace);
    // A file chosen by a click or a key in the list takes the name box; the focus passing through
    // the list (Tab, Shift+Tab: Qt then makes its first row current) leaves what was typed.
    files_->installEventFilter(this);
    files_->viewport()->installEventFilter(this);
    connect(files_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      const bool chosen = std::exchange(userMoves_, false);
      if (chosen && item && !static_cast<Row*>(item)->entry().folder) name_->setText(item->text(NameColumn));
    });
    connect(files_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
      const Entry& e = static_cast<Row*>(item)->entry();
      if (e.folder) {
        showFolder(QDir(folder_).filePath(e.name), false);
        return;
      }
      name_->setText(e.name);
      accept();
    });
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { showFolder(folder_, false); });
    connect(name_, &QLineEdit::returnPressed, this, &Chooser::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &Chooser::accept);
    listPlaces();
  }

  QString chosen() const { return chosen_; }

  // Shows the folder `start` (or that of the file `start`, its name in the box), or the home
  // folder where it cannot be shown. False when the dialog went meanwhile.
  bool openOn(const QString& start) {
    const QPointer<Chooser> self(this);
    const auto kind = look<Kind>(start, [start] { return kindOf(start); });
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
    const QString typed = homeExpanded(name_->text());
    if (typed.trimmed().isEmpty()) return;
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(typed) ? typed : QDir(folder_).filePath(typed));
    const QPointer<Chooser> self(this);
    const auto kind = look<Kind>(path, [path] { return kindOf(path); });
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        userMoves_ = false;
        break;
      case QEvent::MouseButtonPress:
        userMoves_ = true;
        break;
      case QEvent::KeyPress: {
        // Shift pressed on the way to Shift+Tab moves nothing.
        static const QList<int> moveNothing = {Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Shift,
                                               Qt::Key_Control, Qt::Key_Alt,   Qt::Key_Meta};
        userMoves_ = !moveNothing.contains(static_cast<QKeyEvent*>(event)->key());
        break;
      }
      default:
        break;
    }
    return QDialog::eventFilter(watched, event);
  }

 private:
  struct PlaceRow {
    QListWidgetItem* item;
    QString name, path;
    std::shared_ptr<PlaceLook> look;
    QElapsedTimer since;  // since the look began
    bool silent = false;  // a look found no answer within the wait, and none answered since
    bool usable = true;   // as the last look that answered found it
  };
  // How long after a look's answer a place is looked at again.
  static constexpr int kLookAgainMs = 2000;

  // The places: each is looked at on a thread of its own, again a while after each answer and at
  // each click on it; the list tells, as the looks end, which did not answer within the wait
  // (whenever it stopped: a place that answered when listed and stops later is marked too, and so
  // is the place of any look of the dialog that found no answer) and which cannot be opened, and
  // the window goes on meanwhile. A mark of not answering goes once a later look at the place
  // answers. A disk mounted or taken away while the dialog is open comes or goes within a second
  // or so.
  void listPlaces() {
    updatePlaces();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, ticks = 0]() mutable {
      if (++ticks % 10 == 0) updatePlaces();
      showLooks();
    });
    timer->start(100);
  }

  void updatePlaces() {
    const std::vector<Place> now = places();
    QStringList paths, before;
    for (const Place& place : now) paths << place.path;
    for (const PlaceRow& row : looks_) before << row.path;
    if (paths == before) return;
    const QIcon home = style()->standardIcon(QStyle::SP_DirHomeIcon);
    const QIcon disk = style()->standardIcon(QStyle::SP_DriveHDIcon);
    std::vector<PlaceRow> rows;
    for (const Place& place : now) {
      auto kept = std::find_if(looks_.begin(), looks_.end(), [&](const PlaceRow& r) { return r.path == place.path; });
      PlaceRow row = kept != looks_.end() ? *kept : PlaceRow{nullptr, place.name, place.path, lookAtPlace(place.path), {}, false, true};
      if (kept == looks_.end()) row.since.start();
      rows.push_back(row);
    }
    places_->clear();
    for (size_t i = 0; i < rows.size(); ++i) {
      PlaceRow& row = rows[i];
      row.item = new QListWidgetItem(i == 0 ? home : disk, row.name, places_);
      row.item->setData(Qt::UserRole, row.path);
      row.item->setToolTip(shown(row.path));
    }
    looks_ = std::move(rows);
    showLooks();
  }

  void showLooks() {
    for (PlaceRow& row : looks_) {
      bool answered, usable;
      {
        std::lock_guard<std::mutex> lock(row.look->mutex);
        answered = row.look->answered;
        usable = row.look->usable;
      }
      if (answered) {
        row.silent = false;
        row.usable = usable;
        // Looked at again a while later: a disk that stops is seen to.
        if (row.since.elapsed() >= kLookAgainMs) lookAgain(row);
      } else if (row.since.elapsed() >= waitMs()) {
        row.silent = true;
      }
      const QString text = row.silent   ? row.name + QStringLiteral("（没有响应）")
                           : !row.usable ? row.name + QStringLiteral("（打不开）")
                                         : row.name;
      if (row.item->text() != text) row.item->setText(text);
    }
  }

  void lookAgain(PlaceRow& row) {
    row.look = lookAtPlace(row.path);
    row.since.start();
  }
  void lookAgainUnlessUnderWay(PlaceRow& row) {
    bool answered;
    {
      std::lock_guard<std::mutex> lock(row.look->mutex);
      answered = row.look->answered;
    }
    if (answered) lookAgain(row);
  }

  // The place that holds `path` (the innermost, as one disk may be mounted inside another's
  // folder): marked as not answering.
  void notAnswering(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    PlaceRow* holder = nullptr;
    for (PlaceRow& row : looks_) {
      const QString place = QDir::cleanPath(row.path);
      if ((clean == place || clean.startsWith(place + QLatin1Char('/'))) &&
          (!holder || place.size() > QDir::cleanPath(holder->path).size()))
        holder = &row;
    }
    if (!holder) return;
    holder->silent = true;
    // Only a look begun after this one can take the mark away.
    lookAgainUnlessUnderWay(*holder);
    showLooks();
  }

  void openPlace(QListWidgetItem* item) {
    const QString path = item->data(Qt::UserRole).toString();
    // Looked at again as it is clicked.
    for (PlaceRow& row : looks_)
      if (row.item == item) lookAgainUnlessUnderWay(row);
    if (QDir::cleanPath(path) != folder_) showFolder(path, false);
  }

  // Asks for a name and makes that folder in the one shown, then shows it; a failure is told with
  // the system's reason.
  void makeNewFolder() {
    QStringList taken;
    for (int i = 0; i < files_->topLevelItemCount(); ++i) taken << files_->topLevelItem(i)->text(NameColumn);
    QString proposed = QStringLiteral("新建文件夹");
    for (int n = 2; taken.contains(proposed, Qt::CaseInsensitive); ++n)
      proposed = QStringLiteral("新建文件夹 (%1)").arg(n);
    const QPointer<Chooser> self(this);
    auto* ask = new QInputDialog(this);
    ask->setObjectName(QStringLiteral("newFolderName"));
    ask->setWindowTitle(QStringLiteral("新建文件夹"));
    ask->setLabelText(QStringLiteral("新文件夹的名称："));
    ask->setTextValue(proposed);
    ask->setOkButtonText(QStringLiteral("确定"));
    ask->setCancelButtonText(QStringLiteral("取消"));
    const QPointer<QInputDialog> asked(ask);
    const bool ok = ask->exec() == QDialog::Accepted;
    if (!self || !asked) return;
    const QString name = ask->textValue().trimmed();
    delete ask;
    activateWindow();  // where the window system does not hand the focus back by itself
    if (!ok || name.isEmpty()) return;
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
      return tell(QStringLiteral("文件夹名不能是 . 或 ..，也不能含有 /，请换一个名称。"));
    const QString path = QDir(folder_).filePath(name);
    // On the disk before anything goes into it: its parent is written through once it is made.
    const auto made = look<platform::FolderMade>(path, [path] { return platform::makeFolder(path, true); });
    if (!self) return;
    if (!made)
      return tell(QStringLiteral("%1 %2 秒没有响应（U 盘或移动硬盘出了故障？），程序不再等它。")
                      .arg(shown(folder_))
                      .arg(waitMs() / 1000));
    if (!made->there())
      return tell(QStringLiteral("无法新建文件夹 %1：%2。")
                      .arg(shown(path), made->error == EEXIST
                                            ? QStringLiteral("已经有一个同名的文件或文件夹")
                                            : platform::makeFailureText(QFileInfo(path).absolutePath(), made->error)));
    showFolder(path, false);
    if (made->failed == platform::FolderMade::Failed::SyncParent) tell(made->text() + QStringLiteral("。"));
  }

  // What `what` finds at `where`, looked at off the window thread while the window goes on; none
  // when the disk did not answer within the wait (the look is left behind, and the place that
  // holds `where` is marked as not answering).
  template <class T>
  std::optional<T> look(const QString& where, std::function<T()> what) {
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
    if (end.is != DiskWorkEnd::Is::Done) {
      if (self) notAnswering(where);
      return std::nullopt;
    }
    return *found;
  }

  void tell(const QString& text) { prompts().message(text, windowTitle(), Icon::Warning, Buttons::Ok, Answer::Ok); }

  // Lists `folder` and shows it; where it cannot be listed, says why (unless `quiet`) and shows
  // what it showed.
  enum class Shown { Yes, NotAnswering, Unreadable, Gone };
  Shown showFolder(const QString& folder, bool quiet) {
    const QPointer<Chooser> self(this);
    const QStringList patterns = patterns_[size_t(std::max(0, types_->currentIndex()))];
    const auto listing = look<Listing>(folder, [folder, patterns] { return list(folder, patterns); });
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
    files_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    QList<QTreeWidgetItem*> rows;
    for (const Entry& e : listing->entries) rows << new Row(e, e.folder ? folderIcon : fileIcon);
    files_->addTopLevelItems(rows);
    return Shown::Yes;
  }


  bool save_;
  QString folder_, chosen_;
  QLineEdit* where_;
  QListWidget* places_;
  std::vector<PlaceRow> looks_;
  QTreeWidget* files_;
  bool userMoves_ = false;  // a key or a click in the file list, not yet carried out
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
