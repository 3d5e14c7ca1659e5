#pragma once
// Work a window leaves until it is on screen.
#include <functional>

class QWidget;

namespace ui {

// Runs `then` once, from the event loop, just after `widget` is first painted, so that the window
// is on screen before that work (and any message it shows) begins. A widget not painted within a
// second (a window started minimised) runs it then.
void afterFirstPaint(QWidget* widget, std::function<void()> then);

}  // namespace ui
