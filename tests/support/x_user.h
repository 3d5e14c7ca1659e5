#pragma once
// A user at the X server's keyboard and mouse, for the tests that drive the built program from
// outside: every action is a real input event injected into the X server (XTest), every look is
// at what the X server holds (the windows the window manager lists, their titles and places, the
// screen's pixels). Nothing here talks to the program driven.
//
// Windows are the window manager's clients (_NET_CLIENT_LIST) that are mapped, named by their
// title (_NET_WM_NAME, else WM_NAME); a window's client area is found with XTranslateCoordinates,
// its frame (the window manager's title bar around it) as the client's child-of-root ancestor.
// Once the window manager has ended (its list stays behind on the root window, naming windows that
// are gone), the windows are the mapped children of the root that have a title.
//
// Windows come and go while the user looks (a message box closes): every lookup runs under an X
// error handler of its own (set for the lookup, the one before restored after it), so that a
// window gone in between counts as not there instead of ending the test run through Xlib's
// default handler. Any other X error is kept with the step that met it (`problems()`), for the
// test's failure message.
// Header only; link X11 and Xtst.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, KeyPress, Bool, …) would clash with the names above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testing_support {

// One top-level window as the X server shows it.
struct XWin {
  unsigned long id = 0;  // the client window
  QString title;
  QRect client;          // the client area on the screen
  QRect frame;           // with the window manager's decoration
  bool operator<(const XWin& o) const { return id < o.id; }
};

// The X errors met while it stands, kept instead of Xlib's default handler (which ends the
// process); the handler before is restored when it ends (a scope within another hands the
// errors back to the outer one then).
class XErrorScope {
 public:
  explicit XErrorScope(Display* d) : d_(d) {
    XSync(d_, False);  // errors of earlier requests are not this scope's
    outer_ = current();
    current() = this;
    previous_ = XSetErrorHandler(&XErrorScope::handle);
  }
  ~XErrorScope() {
    XSync(d_, False);  // the errors of this scope's requests reach it
    XSetErrorHandler(previous_);
    current() = outer_;
  }
  XErrorScope(const XErrorScope&) = delete;
  XErrorScope& operator=(const XErrorScope&) = delete;

  // Each error met so far, as Xlib names it, with the request's numbers.
  std::vector<std::string> errors;
  // Whether every error met was about a window (or its drawable) that is not there any more.
  bool onlyGoneWindows() const { return onlyGone_; }

 private:
  static XErrorScope*& current() {
    static XErrorScope* scope = nullptr;
    return scope;
  }
  static int handle(Display* d, XErrorEvent* e) {
    char text[256] = {};
    XGetErrorText(d, e->error_code, text, sizeof text);
    if (XErrorScope* s = current()) {
      s->errors.push_back(std::string(text) + " (request " + std::to_string(e->request_code) + "." +
                          std::to_string(e->minor_code) + ", resource " +
                          std::to_string(e->resourceid) + ")");
      if (e->error_code != BadWindow && e->error_code != BadDrawable) s->onlyGone_ = false;
    }
    return 0;
  }
  Display* d_;
  XErrorScope* outer_ = nullptr;
  XErrorHandler previous_ = nullptr;
  bool onlyGone_ = true;
};

class XUser {
 public:
  using Clock = std::chrono::steady_clock;

  XUser() : d_(XOpenDisplay(nullptr)) {
    if (!d_) return;
    int event, error, major, minor;
    xtest_ = XTestQueryExtension(d_, &event, &error, &major, &minor);
    root_ = DefaultRootWindow(d_);
  }
  ~XUser() {
    if (d_) XCloseDisplay(d_);
  }
  XUser(const XUser&) = delete;
  XUser& operator=(const XUser&) = delete;
  bool usable() const { return d_ && xtest_; }

  // --- looking ---------------------------------------------------------------------------

  // The mapped windows of the window manager's list, bottom to top; once no manager runs, the
  // mapped children of the root that have a title.
  std::vector<XWin> windows() {
    std::vector<XWin> out;
    const bool managed = managerWindow() != 0;
    const std::vector<unsigned long> ids =
        managed ? windowProperty(root_, "_NET_CLIENT_LIST") : rootChildren();
    for (unsigned long id : ids) {
      XErrorScope errors(d_);
      const std::string step = "looking at window " + std::to_string(id);
      XWindowAttributes a;
      if (!XGetWindowAttributes(d_, id, &a)) {
        looked(errors, step);
        continue;
      }
      if (a.map_state != IsViewable) continue;
      XWin w;
      w.id = id;
      w.title = titleOf(id);
      if (!managed && (w.title.isEmpty() || a.override_redirect)) continue;
      int x = 0, y = 0;
      ::Window child;
      XTranslateCoordinates(d_, id, root_, 0, 0, &x, &y, &child);
      w.client = QRect(x, y, a.width, a.height);
      w.frame = frameOf(id);
      // A window that went away meanwhile is not there.
      if (!looked(errors, step)) continue;
      out.push_back(w);
    }
    return out;
  }

  // The window manager's own window when a manager runs (the root names it as
  // _NET_SUPPORTING_WM_CHECK and it names itself so), else 0. The root's name stays behind when
  // the manager ends.
  unsigned long managerWindow() {
    const std::vector<unsigned long> named = windowProperty(root_, "_NET_SUPPORTING_WM_CHECK");
    if (named.empty() || !named.front()) return 0;
    XErrorScope errors(d_);
    const std::vector<unsigned long> self = windowProperty(named.front(), "_NET_SUPPORTING_WM_CHECK");
    if (!looked(errors, "looking at the window manager's window")) return 0;
    return !self.empty() && self.front() == named.front() ? named.front() : 0;
  }

  // Whether window `id` is mapped and viewable (false once it is gone).
  bool viewable(unsigned long id) {
    XErrorScope errors(d_);
    XWindowAttributes a;
    const bool shown = XGetWindowAttributes(d_, id, &a) && a.map_state == IsViewable;
    return looked(errors, "looking at window " + std::to_string(id)) && shown;
  }

  // The X errors met other than a window gone, each with the step that met it.
  const std::vector<std::string>& problems() const { return problems_; }

  std::optional<XWin> byId(unsigned long id) {
    for (const XWin& w : windows())
      if (w.id == id) return w;
    return std::nullopt;
  }
  unsigned long activeWindow() {
    const std::vector<unsigned long> v = windowProperty(root_, "_NET_ACTIVE_WINDOW");
    return v.empty() ? 0 : v.front();
  }
  QStringList titles() {
    QStringList t;
    for (const XWin& w : windows()) t << QStringLiteral("\"%1\"").arg(w.title);
    return t;
  }

  // While this says no (the program driven has ended, say), every wait below gives up at once.
  std::function<bool()> alive = [] { return true; };

  // Polls `done` until it holds or `seconds` have passed (or `alive` says no); whether it held.
  bool poll(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    for (;;) {
      if (done()) return true;
      if (Clock::now() > deadline || !alive()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // A window that is not among `before`, titled `title` (any title when empty), mapped, active
  // (when a window manager runs, which makes it so), and standing still (the same place twice
  // over a short while), within `seconds`.
  std::optional<XWin> waitNew(const QString& title, const std::set<unsigned long>& before,
                              double seconds) {
    std::optional<XWin> found, last;
    poll(
        [&] {
          const bool managed = managerWindow() != 0;
          for (const XWin& w : windows()) {
            if (before.count(w.id) || (!title.isEmpty() && w.title != title)) continue;
            if (managed && activeWindow() != w.id) continue;
            if (last && last->id == w.id && last->client == w.client && last->frame == w.frame) {
              found = w;
              return true;
            }
            last = w;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            return false;
          }
          return false;
        },
        seconds);
    return found;
  }
  std::set<unsigned long> ids() {
    std::set<unsigned long> s;
    for (const XWin& w : windows()) s.insert(w.id);
    return s;
  }
  bool waitGone(unsigned long id, double seconds) {
    return poll([&] { return !byId(id).has_value(); }, seconds);
  }
  bool waitActive(unsigned long id, double seconds) {
    return poll([&] { return activeWindow() == id; }, seconds);
  }

  // The whole screen as an image.
  QImage screenshot() {
    XWindowAttributes a;
    XGetWindowAttributes(d_, root_, &a);
    return grab(QRect(0, 0, a.width, a.height));
  }

  // A rectangle of the screen as an image (a null one when the server does not give it).
  QImage grab(const QRect& r) {
    XErrorScope errors(d_);
    XImage* image = XGetImage(d_, root_, r.x(), r.y(), unsigned(r.width()), unsigned(r.height()),
                              AllPlanes, ZPixmap);
    if (!image) {
      looked(errors, "taking the screen's pixels");
      return {};
    }
    QImage out(r.width(), r.height(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x) out.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000u);
    XDestroyImage(image);
    return out;
  }
  // The raw pixels of a rectangle of the screen, row by row.
  std::vector<char> pixels(const QRect& r) {
    std::vector<char> out;
    const QImage image = grab(r);
    for (int y = 0; y < image.height(); ++y) {
      const char* row = reinterpret_cast<const char*>(image.constScanLine(y));
      out.insert(out.end(), row, row + image.width() * 4);
    }
    return out;
  }

  // Whether a box of the program's style shows the focus: its frame, at its left edge, drawn in
  // the highlight colour (a blue) rather than grey.
  bool hasFocusFrame(const QRect& box) {
    const QImage image = grab(QRect(box.left(), box.center().y(), 3, 1));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, 0);
      if (qBlue(p) - qRed(p) > 60) return true;
    }
    return false;
  }

  // Whether most of a rectangle of the screen is drawn in the highlight colour (a blue, as a
  // chosen row of a list is drawn; its text aside).
  bool isHighlighted(const QRect& r) {
    const QImage image = grab(r);
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qBlue(image.pixel(x, y)) - qRed(image.pixel(x, y)) > 60) ++blue;
    return blue * 2 > image.width() * image.height();
  }

  // Whether the screen's pixel at `at` is dark (the mark of a chosen option).
  bool isDark(QPoint at) {
    const QImage image = grab(QRect(at, QSize(1, 1)));
    return !image.isNull() && brightness(image.pixel(0, 0)) < 450;
  }

  // Whether a rectangle of the screen holds a dark pixel (the caption of an enabled button).
  bool hasDarkPixel(const QRect& r) {
    const QImage image = grab(r);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (brightness(image.pixel(x, y)) < 200) return true;
    return false;
  }

  // --- acting ----------------------------------------------------------------------------

  void moveTo(QPoint at) {
    XTestFakeMotionEvent(d_, -1, at.x(), at.y(), CurrentTime);
    XSync(d_, False);
  }
  void click(QPoint at) {
    moveTo(at);
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XSync(d_, False);
  }
  void doubleClick(QPoint at) {
    click(at);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    click(at);
  }
  // One key (a keysym), with Shift, Control or Alt held when asked.
  void key(unsigned long keysym, bool shift = false, bool control = false, bool alt = false) {
    const KeyCode code = XKeysymToKeycode(d_, keysym);
    if (!code) return;
    const bool needsShift = shift || (XkbKeycodeToKeysym(d_, code, 0, 0) != keysym &&
                                      XkbKeycodeToKeysym(d_, code, 0, 1) == keysym);
    std::vector<KeyCode> held;
    if (needsShift) held.push_back(XKeysymToKeycode(d_, XK_Shift_L));
    if (control) held.push_back(XKeysymToKeycode(d_, XK_Control_L));
    if (alt) held.push_back(XKeysymToKeycode(d_, XK_Alt_L));
    for (KeyCode k : held) XTestFakeKeyEvent(d_, k, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(d_, *it, False, CurrentTime);
    XSync(d_, False);
  }
  // Types printable ASCII text, key by key (the keysym of such a character is its code).
  void type(const QString& text) {
    for (QChar c : text) {
      key(c.unicode());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void enter() { key(XK_Return); }
  void escape() { key(XK_Escape); }

 private:
  // The sum of a pixel's red, green and blue (0 black .. 765 white).
  static int brightness(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p); }

  // Whether a lookup met no error: a window gone is not a problem, other errors are kept with
  // the step.
  bool looked(XErrorScope& errors, const std::string& step) {
    XSync(d_, False);
    if (errors.errors.empty()) return true;
    if (!errors.onlyGoneWindows())
      for (const std::string& e : errors.errors) problems_.push_back(step + ": " + e);
    return false;
  }
  // The root's children, bottom to top.
  std::vector<unsigned long> rootChildren() {
    std::vector<unsigned long> out;
    ::Window rootReturn, parent;
    ::Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d_, root_, &rootReturn, &parent, &children, &n) && children)
      out.assign(children, children + n);
    if (children) XFree(children);
    return out;
  }

  std::vector<unsigned long> windowProperty(::Window w, const char* name) {
    std::vector<unsigned long> out;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
      auto* values = reinterpret_cast<unsigned long*>(data);
      out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
  }
  QString titleOf(::Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(d_, w, XInternAtom(d_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d_, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data && count) {
      title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    } else {
      char* name = nullptr;
      if (XFetchName(d_, w, &name) && name) {
        title = QString::fromLocal8Bit(name);
        XFree(name);
      }
    }
    if (data) XFree(data);
    return title;
  }
  // The ancestor of `w` that is a child of the root: the window manager's frame.
  QRect frameOf(::Window w) {
    ::Window current = w, rootReturn, parent;
    for (;;) {
      ::Window* children = nullptr;
      unsigned int n = 0;
      if (!XQueryTree(d_, current, &rootReturn, &parent, &children, &n)) break;
      if (children) XFree(children);
      if (parent == rootReturn || parent == 0) break;
      current = parent;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, current, &a)) return {};
    return QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
  }

  Display* d_ = nullptr;
  ::Window root_ = 0;
  bool xtest_ = false;
  std::vector<std::string> problems_;
};

}  // namespace testing_support
