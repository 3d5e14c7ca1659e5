#include "platform/ui/controls.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>

namespace ui {

QString mapFontFamily(const QString& family) {
  if (family.isEmpty()) return QString();
  if (family == kSong || family.compare(QLatin1String("SimSun"), Qt::CaseInsensitive) == 0 ||
      family == QStringLiteral("新宋体"))
    return QStringLiteral("Noto Serif CJK SC");
  bool chinese = false;
  for (QChar c : family)
    if (c.unicode() >= 0x2E80) chinese = true;
  if (chinese) return QStringLiteral("Noto Sans CJK SC");
  return family;
}

namespace {

// A tab control that tells where its pages stand within it, before it was ever shown.
class TabControl : public QTabWidget {
 public:
  using QTabWidget::QTabWidget;
  QPoint pageOrigin() const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).topLeft();
  }
};

// A date box that Tab leaves at once, as it leaves a text box (Qt's date edit first walks
// through the year, the month and the day); the arrow keys still move between them.
class DateBox : public QDateEdit {
 public:
  using QDateEdit::QDateEdit;

 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// The name of the tab control and the page a parent names ("SSTab1:1"; "SSTab1" is page 0).
QString pageKey(const QString& parent) {
  return parent.contains(QLatin1Char(':')) ? parent : parent + QStringLiteral(":0");
}

QWidget* findParent(QWidget* form, const QString& parent) {
  if (parent.isEmpty()) return form;
  QString name = parent;
  int page = -1;
  int colon = parent.indexOf(':');
  if (colon >= 0) {
    name = parent.left(colon);
    page = parent.mid(colon + 1).toInt();
  }
  QWidget* w = form->findChild<QWidget*>(name);
  if (!w) return form;
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    QWidget* pageWidget = tabs->widget(page < 0 ? 0 : page);
    return pageWidget ? pageWidget : form;
  }
  return w;
}

void applyFont(QWidget* w, const Font& f) {
  if (f.family.isEmpty() && f.size <= 0 && !f.bold && !f.underline) return;
  QFont font = w->font();
  if (!f.family.isEmpty()) font.setFamily(mapFontFamily(f.family));
  if (f.size > 0) font.setPointSizeF(f.size);
  font.setBold(f.bold);
  font.setUnderline(f.underline);
  w->setFont(font);
}

QWidget* create(const Control& c, QWidget* parent) {
  switch (c.kind) {
    case Kind::Label: {
      auto* l = new QLabel(c.caption, parent);
      l->setWordWrap(c.height > 300);
      if (c.alignment) l->setAlignment(Qt::Alignment(c.alignment));
      else l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return l;
    }
    case Kind::TextBox: {
      auto* e = new QLineEdit(c.caption, parent);
      e->setReadOnly(c.readOnly);
      if (c.alignment) e->setAlignment(Qt::Alignment(c.alignment));
      return e;
    }
    case Kind::MultiText: {
      auto* e = new QPlainTextEdit(c.caption, parent);
      e->setReadOnly(c.readOnly);
      e->setTabChangesFocus(true);
      return e;
    }
    case Kind::Button: {
      auto* b = new QPushButton(c.caption, parent);
      b->setAutoDefault(false);
      b->setDefault(false);
      return b;
    }
    case Kind::Option: return new QRadioButton(c.caption, parent);
    case Kind::Check: return new QCheckBox(c.caption, parent);
    case Kind::Combo: {
      auto* cb = new QComboBox(parent);
      cb->setEditable(c.editable);
      cb->addItems(c.items);
      if (c.editable) cb->setCurrentText(c.caption);
      else if (!c.caption.isEmpty()) cb->setCurrentIndex(cb->findText(c.caption));
      return cb;
    }
    case Kind::List: {
      auto* l = new QListWidget(parent);
      l->addItems(c.items);
      return l;
    }
    case Kind::Frame: return new QGroupBox(c.caption, parent);
    case Kind::Picture: {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::NoFrame);
      return f;
    }
    case Kind::Grid: {
      auto* t = new QTableView(parent);
      t->setEditTriggers(QAbstractItemView::NoEditTriggers);
      t->setSelectionBehavior(QAbstractItemView::SelectRows);
      t->setSelectionMode(QAbstractItemView::SingleSelection);
      t->verticalHeader()->setDefaultSectionSize(px(255));
      t->setTabKeyNavigation(false);  // Tab goes on to the next control, not the next cell
      return t;
    }
    case Kind::Date: {
      auto* d = new DateBox(QDate::currentDate(), parent);
      d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      d->setCalendarPopup(true);
      return d;
    }
    case Kind::Tabs: {
      auto* t = new TabControl(parent);
      for (const QString& caption : c.items) {
        auto* page = new QWidget(t);
        t->addTab(page, caption);
      }
      return t;
    }
    case Kind::Progress: {
      auto* p = new QProgressBar(parent);
      p->setRange(0, 100);
      p->setValue(0);
      return p;
    }
    case Kind::HLine:
    case Kind::VLine: {
      auto* f = new QFrame(parent);
      // A plain one-pixel rule in the control's text colour: a sunken line needs two pixels and
      // draws nothing in a rule one pixel high.
      f->setFrameShape(c.kind == Kind::VLine ? QFrame::VLine : QFrame::HLine);
      f->setFrameShadow(QFrame::Plain);
      f->setLineWidth(std::max(1, px(std::min(c.width, c.height))));
      return f;
    }
  }
  return new QWidget(parent);
}

}  // namespace

void buildControls(QWidget* form, const std::vector<Control>& table) {
  // The controls of a tab page are placed from the tab control's top-left corner, its tab strip
  // included. Where the strip reaches below the page's topmost control, the page keeps the least
  // offset that clears the strip: its topmost (leftmost) control stands at the page's edge.
  QHash<QString, QPoint> pageCorner;  // the least left and top of each page's visible controls
  for (const Control& c : table) {
    if (c.parent.isEmpty() || !c.visible) continue;
    const QString key = pageKey(c.parent);
    const QPoint corner(px(c.left), px(c.top));
    const auto it = pageCorner.find(key);
    if (it == pageCorner.end()) {
      pageCorner.insert(key, corner);
    } else {
      *it = QPoint(std::min(it->x(), corner.x()), std::min(it->y(), corner.y()));
    }
  }
  for (const Control& c : table) {
    QWidget* parent = findParent(form, c.parent);
    QWidget* w = create(c, parent);
    w->setObjectName(c.name);
    QPoint shift;
    if (!c.parent.isEmpty()) {
      const QString key = pageKey(c.parent);
      if (auto* tabs = dynamic_cast<TabControl*>(form->findChild<QWidget*>(key.section(':', 0, 0)))) {
        const QPoint origin = tabs->pageOrigin();
        const QPoint corner = pageCorner.value(key);
        shift = QPoint(std::min(origin.x(), corner.x()), std::min(origin.y(), corner.y()));
      }
    }
    w->setGeometry(px(c.left) - shift.x(), px(c.top) - shift.y(), std::max(1, px(c.width)),
                   std::max(1, px(c.height)));
    applyFont(w, c.font);
    // A label is never shorter than its font's line: the CJK fonts are taller than the fonts the
    // table's heights were measured in, and a label cut at the bottom loses the feet of its text.
    // (The ink of a line reaches a little below its descent, hence the two pixels.)
    if (c.kind == Kind::Label && !c.caption.isEmpty()) {
      const int line = w->fontMetrics().height() + 2;
      if (w->height() < line) w->resize(w->width(), line);
    }
    QString style;
    if (!c.color.isEmpty()) style += QStringLiteral("color:%1;").arg(c.color);
    if (!c.background.isEmpty()) style += QStringLiteral("background-color:%1;").arg(c.background);
    if (!style.isEmpty()) w->setStyleSheet(style);
    if (!c.background.isEmpty()) w->setAutoFillBackground(true);
    w->setEnabled(c.enabled);
    if (!c.visible) w->setVisible(false);
  }
}

std::vector<Control> withRulesUnderBoxes(std::vector<Control> table) {
  struct Span {
    int from, to;  // pixels along the rule, the end excluded
  };
  std::vector<Control> out;
  for (const Control& c : table) {
    const bool horizontal = c.kind == Kind::HLine;
    if ((!horizontal && c.kind != Kind::VLine) || !c.parent.isEmpty()) {
      out.push_back(c);
      continue;
    }
    // The rule and each covering control in pixels, as the form draws them.
    const int left = px(c.left), top = px(c.top), right = left + px(c.width),
              bottom = top + px(c.height);
    std::vector<Span> shown{{horizontal ? left : top, horizontal ? right : bottom}};
    for (const Control& box : table) {
      const bool covers = box.kind == Kind::TextBox || box.kind == Kind::MultiText ||
                          box.kind == Kind::Button;
      if (!covers || !box.parent.isEmpty() || !box.visible) continue;
      const int bl = px(box.left), bt = px(box.top), br = bl + px(box.width),
                bb = bt + px(box.height);
      if (horizontal ? (bt >= bottom || bb <= top) : (bl >= right || br <= left)) continue;
      const Span cut = horizontal ? Span{bl, br} : Span{bt, bb};
      std::vector<Span> rest;
      for (const Span& s : shown) {
        if (cut.to <= s.from || cut.from >= s.to) {
          rest.push_back(s);
          continue;
        }
        if (s.from < cut.from) rest.push_back({s.from, cut.from});
        if (cut.to < s.to) rest.push_back({cut.to, s.to});
      }
      shown = rest;
    }
    std::sort(shown.begin(), shown.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    for (size_t i = 0; i < shown.size(); ++i) {
      Control part = c;
      if (i > 0) part.name = c.name + QStringLiteral("_%1").arg(i + 1);
      if (horizontal) {
        part.left = 15 * shown[i].from;
        part.width = 15 * (shown[i].to - shown[i].from);
      } else {
        part.top = 15 * shown[i].from;
        part.height = 15 * (shown[i].to - shown[i].from);
      }
      out.push_back(part);
    }
  }
  return out;
}

}  // namespace ui
