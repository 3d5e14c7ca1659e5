#pragma once
// Controls built from one table per form: name, kind, caption, position and size in twips
// (15 twips are one pixel), font. A control's objectName is its name in the table ("Text49",
// "Command16"), so that handlers and tests find it.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <vector>

class QWidget;

namespace ui {

enum class Kind {
  Label,       // QLabel
  TextBox,     // QLineEdit
  MultiText,   // QPlainTextEdit (a multi-line text box)
  Button,      // QPushButton (never a default button)
  Option,      // QRadioButton (options sharing a parent are exclusive)
  Check,       // QCheckBox
  Combo,       // QComboBox; items from `items`, editable when `editable`
  List,        // QListWidget; items from `items`
  Frame,       // QGroupBox with caption; a parent for other controls
  Picture,     // QFrame (plain box; may hold controls)
  Grid,        // QTableView, read-only (see datagrid.h to bind a data source); Tab leaves it
  Date,        // QDateEdit showing yyyy-MM-dd, with a calendar popup; Tab leaves it
  Tabs,        // QTabWidget; `items` are the tab captions; children name "Tabs:index" as parent
  Progress,    // QProgressBar
  HLine,       // a rule (QFrame HLine); width gives the length, height the thickness
  VLine,       // a vertical rule (QFrame VLine); height gives the length, width the thickness
};

// The serif family most forms name for their controls (mapped as Font::family says).
inline const QString kSong = QStringLiteral("宋体");

struct Font {
  QString family;       // "宋体" maps to Noto Serif CJK SC, other Chinese fonts to Noto Sans CJK SC;
                        // empty: the form's default font
  double size = 0;      // points; 0: the default size
  bool bold = false;
  bool underline = false;
};

struct Control {
  QString name;
  Kind kind = Kind::Label;
  QString caption = {};  // label/button/frame/option/check text; initial text of a text box
  int left = 0, top = 0, width = 0, height = 0;  // twips, relative to the parent
  QString parent = {};   // "" for the form, a Frame/Picture name, or "SSTab1:0" for a tab page
  Font font = {};
  QStringList items = {};  // Combo/List items, Tabs captions
  bool enabled = true;
  bool visible = true;
  bool readOnly = false;  // text boxes: locked
  bool editable = false;  // Combo: free text allowed
  QString color = {};       // text colour "#rrggbb" (optional)
  QString background = {};  // background colour "#rrggbb" or a palette role, "palette(button)"
  int alignment = 0;      // Qt::Alignment for labels and text boxes (0: default)
};

// One row of a control table written in one line: kind, name, caption and place in twips, then
// what differs from the defaults, e.g. ControlRow(Kind::Label, "Label1", "名称", 120, 120, 900,
// 255).in("Frame1").withFont({"宋体", 10.5}).
struct ControlRow : Control {
  ControlRow(Kind k, const QString& controlName, const QString& text, int l, int t, int w, int h) {
    name = controlName;
    kind = k;
    caption = text;
    left = l;
    top = t;
    width = w;
    height = h;
  }
  ControlRow& in(const QString& parentName) {
    parent = parentName;
    return *this;
  }
  ControlRow& named(const QString& controlName) {
    name = controlName;
    return *this;
  }
  ControlRow& withFont(const Font& f) {
    font = f;
    return *this;
  }
  ControlRow& colored(const QString& rgb) {
    color = rgb;
    return *this;
  }
  ControlRow& disabled() {
    enabled = false;
    return *this;
  }
  ControlRow& hidden() {
    visible = false;
    return *this;
  }
  ControlRow& aligned(int qtAlignment) {
    alignment = qtAlignment;
    return *this;
  }
  ControlRow& locked() {
    readOnly = true;
    return *this;
  }
  ControlRow& filled(const QString& colour) {
    background = colour;
    return *this;
  }
};

// A label showing `caption` at (left, top), `width` twips wide (0: 200 twips a character) and
// `height` high.
inline ControlRow label(const QString& name, const QString& caption, int left, int top,
                        int width = 0, int height = 255) {
  return ControlRow(Kind::Label, name, caption, left, top,
                    width ? width : 200 * int(caption.size()), height);
}
// A text box at (left, top), `width` twips wide and 375 high.
inline ControlRow box(const QString& name, int left, int top, int width) {
  return ControlRow(Kind::TextBox, name, QString(), left, top, width, 375);
}

// A ruled line from (x1, y1) to (x2, y2) in twips, horizontal (y1 == y2) or vertical (x1 == x2),
// `pixels` thick, in the default grey of a form's rules unless coloured otherwise.
inline ControlRow rule(const QString& name, int x1, int y1, int x2, int y2, int pixels = 1) {
  const bool vertical = x1 == x2;
  return ControlRow(vertical ? Kind::VLine : Kind::HLine, name, QString(), std::min(x1, x2),
                    std::min(y1, y2), vertical ? 15 * pixels : std::abs(x2 - x1),
                    vertical ? std::abs(y2 - y1) : 15 * pixels)
      .colored(QStringLiteral("#808080"));
}

// The rules of `table` as they show beneath its boxes and buttons: each rule on the form itself is
// cut into the parts that no text box, multi-line box or button on the form covers (whole pixels);
// a rule covered whole is dropped; the parts after the first are named "<name>_2", "<name>_3".
std::vector<Control> withRulesUnderBoxes(std::vector<Control> table);

// Maps a font of the form's description to an installed font family.
QString mapFontFamily(const QString& family);
// Twips to pixels (15 twips are one pixel).
constexpr int px(int twips) { return (twips + 7) / 15; }

// Creates the controls of `table` on `form`, in order (a parent must come before its children).
void buildControls(QWidget* form, const std::vector<Control>& table);

}  // namespace ui
