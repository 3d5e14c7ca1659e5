#pragma once
// A top-level window shown, hidden and shown again, on the X window system under a window
// manager: each change waits until the manager has carried out the one before.
//
// Showing a window asks the window manager to map it, hiding asks it to withdraw the window; the
// manager does either on its own time. A request that overtakes the one before can be lost: a
// window hidden before the manager mapped it is then mapped after the hide, and a window mapped
// again before the manager withdrew it is taken for the old one, so that it stands unmapped, or
// mapped and never told to paint. The X conventions for clients (ICCCM 4.1.4) ask a client to let
// the manager finish: a window is withdrawn once the manager removed its WM_STATE (or set it to
// Withdrawn), and managed once the manager set it.
//
// Both waits ask the X server directly (no event of the program is handled meanwhile), every half
// millisecond, so that each ends within about a millisecond of the manager's change. They return
// at once on any other platform than X, for a widget without a native window, and without a
// window manager. A manager runs while the window the root names as its own
// (_NET_SUPPORTING_WM_CHECK) exists and names itself the same way: a manager that has ended
// leaves the root's name behind. A wait ends after kManagerDeadlineMs at most, should the manager not
// answer (stopped, hung); that manager is then not waited for again, every later show and hide
// going on at once, until another manager takes the screen (its own window another).

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

// How long a wait gives the manager: it carries a change out in a few milliseconds (4 ms on
// average, 65 ms at most seen on a machine kept busy by other programs, measured under openbox).
// A wait that runs out ends the waits for that manager, and with them the painting of a form
// hidden and shown again at once; so the deadline leaves a slow machine a wide margin, and a
// manager that has stopped answering holds the program up this once.
inline constexpr int kManagerDeadlineMs = 1000;

// The X server's atom for `name`, on the program's connection; 0 on any other platform.
unsigned xAtom(const char* name);
// The socket of the program's connection to the X server; -1 on any other platform.
int xDisplaySocket();

// Before a hidden window is shown again: until the manager no longer manages it.
void awaitWithdrawn(const QWidget& window);

// Before a shown window is hidden: until the manager has taken it in (its WM_STATE set).
void awaitManaged(const QWidget& window);
// How many waits so far ran their deadline out (a manager stopped or hung); every later one goes on
// at once until another manager takes the screen, and adds none.
int waitsRunOut();

// The manager's requests to close a window (WM_DELETE_WINDOW) while a job holds the program's
// input: Qt drops one for a window that a modal window holds back. From the first keep to the
// last release such a request is kept instead (on X only; elsewhere nothing is kept); the last
// release hands back the windows asked to close, once each, for the caller to close.
void keepCloseRequests();
QList<QPointer<QWidget>> releaseCloseRequests();
// How many windows were asked to close and kept so far (a caller that takes a close of any of
// them as its own, while a keep lasts).
int closeRequestsKept();

}  // namespace ui
