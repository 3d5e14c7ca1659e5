#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "app/artwork.h"
#include "platform/ui/labelclick.h"
#include "platform/ui/controls.h"
#include "platform/ui/first_paint.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"

namespace app {
namespace {

// --- the tables ------------------------------------------------------------------------------

Target modal(const char* form) { return {Target::OpenForm, form, true}; }
Target beside(const char* form) { return {Target::OpenForm, form, false}; }
Target page(Page p) { return {Target::OpenPage, "", true, p}; }
Target group() { return {Target::ShowGroup}; }
Target list() { return {Target::List}; }
Target calculator() { return {Target::Calculator}; }
Target exitProgram() { return {Target::Exit}; }

const char* const kCustomers = "客户设置";
const char* const kNotes = "单据打印";
const char* const kData = "数据操作";
const char* const kProducts = "品名规格";
const char* const kApps = "青禾应用";

// Launcher buttons: 615 twips high; a button keeps its place, a group only shows it.
const int kLauncherHeight = 615;

// The sidebar's captions: left 600, 735 wide and 180 high (the first 855 wide, the last 255 high).
const int kSidebarLeft = 600;
const int kSidebarWidth = 735;
const int kSidebarFirstWidth = 855;
const int kSidebarHeight = 180;
const int kSidebarLastHeight = 255;

// The highlight bar and the box it starts under.
const int kBarLeft = 280;
const QRect kBarStart(320, 6440, 1350, 300);  // left, top, width, height in twips
const QRect kLabel2Place(120, 0, 1000, 250);
const QRect kPicture2Place(240, 6410, 1455, 375);
const QColor kBarColour(255, 224, 192);
const QColor kBarText(192, 0, 0);

// The client area and the status bar along its bottom edge.
const int kClientWidth = 11910;
const int kClientHeight = 8220;
const int kStatusTop = 7875;
const int kStatusHeight = 345;

const char* const kPanel1Text = "欢迎使用青禾云杉账本：请在左侧选择功能分组，或使用上方菜单。";

QRect twips(const QRect& r) {
  return QRect(ui::px(r.x()), ui::px(r.y()), ui::px(r.width()), ui::px(r.height()));
}

// The client area above the status bar: the background picture, cut off at its edges, and its
// last colour beyond them (a window larger than the picture).
class ClientArea : public QWidget {
 public:
  explicit ClientArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel painted here: nothing to erase first
  }

 protected:
  // One rectangle of the region at a time (Background::paint): the region the opaque captions
  // leave is made of many rectangles, and Qt fills such a region line by line on its thread pool
  // (whose threads a start would first have to create); one rectangle it fills directly.
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    ui::makePixelPages(p);
    background_.paint(p, e->region());
  }

 private:
  Background background_;
};

// The time format of the locale's long format without the time zone that Qt adds to it.
QString timeFormatWithoutZone(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (QChar c : format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    out += c;
  }
  return out.simplified();
}

}  // namespace

const std::vector<Launcher>& launchers() {
  static const std::vector<Launcher> table = {
      {"Command2", "客户添加", kCustomers, 1920, 1680, 1095, modal("khsz1")},
      {"Command3", "客户管理", kCustomers, 3120, 1680, 1095, modal("khsz2")},
      {"Command34", "客户查询", kCustomers, 4320, 1680, 1095, modal("khsz3")},
      {"Command17", "入库单打印", kNotes, 1920, 2400, 1455, modal("rkddy2")},
      {"Command5", "送货单一", kNotes, 3480, 2400, 1335, modal("ckddy")},
      {"Command4", "送货单二", kNotes, 4920, 2400, 1575, modal("stjyx2")},
      {"Command19", "入库单重打", kNotes, 6600, 2400, 1215, modal("rkdcd")},
      {"Command1", "出库单重打", kNotes, 7920, 2400, 1335, modal("ckdcd")},
      {"Command23", "库存查询", kData, 1920, 3120, 1095, beside("kccx")},
      {"Command9", "入库查询", kData, 3120, 3120, 1095, beside("rkcx")},
      {"Command16", "出库查询", kData, 4320, 3120, 1095, modal("ckcx")},
      {"Command24", "仓库盘盈", kData, 5520, 3120, 1215, modal("ckpy")},
      {"Command25", "仓库盘亏", kData, 6840, 3120, 1215, modal("ckpk")},
      {"Command21", "库存修改", kData, 8160, 3120, 1335, modal("kcxg")},
      {"Command7", "数据备份", kData, 1920, 3840, 1095, modal("sjbf")},
      {"Command15", "数据恢复", kData, 3120, 3840, 1095, modal("sjhf")},
      {"Command41", "客户信息导入", kData, 4320, 3840, 1455, modal("khxxdr")},
      {"Command28", "清空数据", kData, 5880, 3840, 1335, modal("sjqk")},
      {"Command36", "品名规格添加", kProducts, 1920, 4560, 1695, modal("pmgg1")},
      {"Command37", "品名规格管理", kProducts, 3720, 4560, 1815, modal("pmgg2")},
      {"Command12", "计算器", kApps, 1920, 6000, 1455, calculator()},
      {"Command13", "青禾导航", kApps, 3480, 6000, 1695, page(Page::Navigation)},
      // Buttons that no group shows: they exist, hidden, and cannot be reached.
      {"Command22", "入库单打印(1/2)", "", 0, 0, 1695, modal("rkddy")},
      {"Command11", "货单六(套打1/3)", "", 0, 0, 1695, modal("stjyx6")},
      {"Command20", "货单四重打(1/2)", "", 0, 0, 1695, modal("hdcd2")},
      {"Command8", "货单二(1/2)重打", "", 0, 0, 1695, modal("hdcda4")},
      {"Command10", "送货单作废与恢复", "", 0, 0, 1695, modal("shdzf")},
      {"Command27", "普通打印设置", "", 0, 0, 1695, modal("dyjsz")},
      {"Command18", "Command18", "", 0, 0, 1695, modal("xfsjk")},
  };
  return table;
}

const std::vector<MenuEntry>& menuEntries() {
  static const std::vector<MenuEntry> table = {
      {"bssz01", "【本司设置】", "", modal("bssz")},
      {"khsz00", "【客户设置】", "", list()},
      {"khszc1", "客户添加", "khsz00", modal("khsz1")},
      {"khszc2", "客户管理", "khsz00", modal("khsz2")},
      {"kfszc3", "客户查询", "khsz00", modal("khsz3")},
      {"sjcz00", "【数据操作】", "", list()},
      {"sjcz01", "数据备份", "sjcz00", modal("sjbf")},
      {"sjcz02", "数据恢复", "sjcz00", modal("sjhf")},
      {"njsz00", "【品名规格】", "", list()},
      {"njsz01", "品名规格添加", "njsz00", modal("pmgg1")},
      {"njsz02", "品名规格管理", "njsz00", modal("pmgg2")},
      {"xtbz00", "【帮助关于】", "", list()},
      {"xtbzc1", "帮助", "xtbz00", page(Page::MenuHelp)},
      {"xtbzc2", "关于", "xtbz00", modal("about")},
      {"tcxt00", "【退出系统】", "", exitProgram()},
  };
  return table;
}

const std::vector<SidebarItem>& sidebarItems() {
  static const std::vector<SidebarItem> table = {
      {"本司设置", 1800, 1750, modal("bssz")},
      {kCustomers, 2160, 2160, group()},
      {kNotes, 2640, 2600, group()},
      {kData, 3120, 3050, group()},
      {kProducts, 3495, 3480, group()},
      {"帮    助", 3960, 3900, page(Page::SidebarHelp)},
      {"关    于", 4350, 4320, modal("about")},
      {"网上青禾", 4800, 4750, page(Page::HomePage)},
      {kApps, 5640, 5590, group()},
      {"退出系统", 6050, 6000, exitProgram()},
  };
  return table;
}

// --- the window --------------------------------------------------------------------------------

Zbd::Zbd(QWidget* parent) : QMainWindow(parent), now_([] { return QDateTime::currentDateTime(); }) {
  setObjectName("zbd");
  setWindowTitle(kCaption);
  ui::markAsProgramForm(this);

  auto* client = new ClientArea(this);
  client->setObjectName("client");
  client->setMinimumSize(ui::px(kClientWidth), ui::px(kStatusTop));
  setCentralWidget(client);
  buildSidebar(client);
  buildMenus();
  buildStatusBar();

  // The client area (above the status bar and below the menu bar) is 11910 x 8220 twips.
  resize(ui::px(kClientWidth), ui::px(kClientHeight) + menuBar()->sizeHint().height());
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  Form_Load();
  // No launcher shows before a group is chosen: they are built once the window is on screen (or
  // when first asked for), so that the first paint does not wait for them.
  ui::afterFirstPaint(client, [this] { buildLaunchers(); });
}

Zbd::~Zbd() = default;

void Zbd::setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

void Zbd::buildLaunchers() {
  if (launchersBuilt_) return;
  launchersBuilt_ = true;
  QWidget* client = centralWidget();
  QFont font(ui::mapFontFamily(ui::kSong));
  font.setPointSizeF(10.5);
  for (const Launcher& l : launchers()) {
    auto* b = new QPushButton(QString::fromUtf8(l.caption), client);
    b->setObjectName(l.button);
    b->setFont(font);
    b->setAutoDefault(false);
    b->setGeometry(twips(QRect(l.left, l.top, l.width, kLauncherHeight)));
    b->hide();  // until its group is chosen
    const Target target = l.target;
    connect(b, &QPushButton::clicked, this, [this, target] { run(target); });
  }
}

void Zbd::buildSidebar(QWidget* client) {
  const auto& items = sidebarItems();
  for (size_t i = 0; i < items.size(); ++i) {
    auto* label = new QLabel(QString::fromUtf8(items[i].caption), client);
    label->setObjectName(QStringLiteral("Label1_%1").arg(i));
    const int width = i == 0 ? kSidebarFirstWidth : kSidebarWidth;
    const int height = i + 1 == items.size() ? kSidebarLastHeight : kSidebarHeight;
    label->setGeometry(twips(QRect(kSidebarLeft, items[i].itemTop, width, height)));
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(pal);
    label->setAutoFillBackground(true);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    label1_.push_back(label);
  }

  // The highlight bar, created after the captions so that it covers the one it moves over.
  auto* bar = new QFrame(client);
  bar->setObjectName("Picture1");
  bar->setGeometry(twips(kBarStart));
  QPalette barPal = bar->palette();
  barPal.setColor(QPalette::Window, kBarColour);
  barPal.setColor(QPalette::WindowText, kBarText);
  bar->setPalette(barPal);
  bar->setAutoFillBackground(true);
  picture1_ = bar;

  label2_ = new QLabel(bar);
  label2_->setObjectName("Label2");
  label2_->setGeometry(twips(kLabel2Place));
  label2_->setAlignment(Qt::AlignCenter);
  label2_->setPalette(barPal);
  label2_->setAutoFillBackground(true);
  label2_->setCursor(Qt::PointingHandCursor);
  ui::onLabelClick(label2_, [this] { Label2_Click(); });

  // The plain box that the bar lies under until the pointer first reaches the sidebar.
  auto* box = new QFrame(client);
  box->setObjectName("Picture2");
  box->setGeometry(twips(kPicture2Place));
  ui::setWhiteBackground(*box);
}

void Zbd::buildMenus() {
  QMenuBar* bar = menuBar();
  QHash<QString, QMenu*> lists;
  for (const MenuEntry& m : menuEntries()) {
    const QString caption = QString::fromUtf8(m.caption);
    if (m.target.kind == Target::List) {
      QMenu* menu = bar->addMenu(caption);
      menu->setObjectName(m.name);
      lists.insert(m.name, menu);
      continue;
    }
    QAction* action =
        *m.parent ? lists.value(m.parent)->addAction(caption) : bar->addAction(caption);
    action->setObjectName(m.name);
    const Target target = m.target;
    connect(action, &QAction::triggered, this, [this, target] { run(target); });
  }
}

void Zbd::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  bar->setFixedHeight(ui::px(kStatusHeight));
  panel1_ = new QLabel(bar);
  panel1_->setObjectName("Panel1");
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel2_ = new QLabel(bar);
  panel2_->setObjectName("Panel2");
  panel2_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel2_->setAlignment(Qt::AlignCenter);
  // Wide enough for the longest date and time the system's format writes.
  const QDateTime longest(QDate(2026, 9, 30), QTime(23, 59, 59));
  panel2_->setMinimumWidth(
      panel2_->fontMetrics().horizontalAdvance(clockText(QLocale(), longest)) + 24);
  bar->addWidget(panel1_, 1);
  bar->addPermanentWidget(panel2_);

  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  timer1_->setInterval(100);
  connect(timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

QString Zbd::panelText(int panel) const {
  return panel == 1 ? panel1_->text() : panel == 2 ? panel2_->text() : QString();
}

QPushButton* Zbd::launcher(const QString& name) {
  buildLaunchers();
  return findChild<QPushButton*>(name);
}

QStringList Zbd::visibleLaunchers() const {
  QStringList names;
  for (const Launcher& l : launchers()) {
    auto* b = findChild<QPushButton*>(l.button);
    if (b && !b->isHidden()) names << l.button;
  }
  return names;
}

QString Zbd::clockText(const QLocale& locale, const QDateTime& when) {
  return locale.toString(when.date(), QLocale::LongFormat) + QStringLiteral("    ") +
         locale.toString(when.time(), timeFormatWithoutZone(locale));
}

// --- handlers ------------------------------------------------------------------------------------

void Zbd::Form_Load() {
  showGroup(QString());
  panel1_->setText(kPanel1Text);
  timer1_->start();
}

void Zbd::Timer1_Timer() { panel2_->setText(clockText(QLocale(), now_())); }

bool Zbd::Form_QueryUnload() {
  return ui::prompts().message(kExitQuestion, windowTitle(), ui::Icon::Question, ui::Buttons::YesNo,
                               ui::Answer::Yes) == ui::Answer::Yes;
}

void Zbd::closeEvent(QCloseEvent* e) {
  if (!ending_ && !Form_QueryUnload()) {
    e->ignore();
    return;
  }
  // The program ends: every other window goes with the main window.
  ending_ = true;
  e->accept();
  timer1_->stop();
  ui::FormHost::unloadAll();
  QCoreApplication::quit();
}

bool Zbd::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseMove) {
    for (size_t i = 0; i < label1_.size(); ++i)
      if (watched == label1_[i]) Label1_MouseMove(static_cast<int>(i));
  }
  return QMainWindow::eventFilter(watched, e);
}

void Zbd::Label1_MouseMove(int index) {
  const SidebarItem& item = sidebarItems()[index];
  picture1_->move(ui::px(kBarLeft), ui::px(item.barTop));
  label2_->setText(QString::fromUtf8(item.caption));
}

void Zbd::Label2_Click() {
  const QString caption = label2_->text();
  for (const SidebarItem& item : sidebarItems()) {
    if (caption != QString::fromUtf8(item.caption)) continue;
    if (item.target.kind == Target::ShowGroup) {
      showGroup(caption);
    } else {
      if (item.target.kind != Target::Exit) showGroup(QString());
      run(item.target);
    }
    return;
  }
}

void Zbd::showGroup(const QString& group) {
  if (!group.isEmpty()) buildLaunchers();
  for (const Launcher& l : launchers()) {
    if (auto* b = findChild<QPushButton*>(l.button))
      b->setVisible(!group.isEmpty() && group == QString::fromUtf8(l.group));
  }
}

void Zbd::run(const Target& target) {
  switch (target.kind) {
    case Target::OpenForm:
      // A form that is not built yet has no name in the registry: nothing happens.
      ui::FormRegistry::open(QString::fromUtf8(target.form), target.modal);
      break;
    case Target::Calculator:
      if (!ui::prompts().startCalculator()) ui::inform(kNoCalculator, kCaption);
      break;
    case Target::OpenPage:
      openPage(target.page);
      break;
    case Target::Exit:
      close();
      break;
    case Target::ShowGroup:
    case Target::List:
      break;
  }
}

}  // namespace app
