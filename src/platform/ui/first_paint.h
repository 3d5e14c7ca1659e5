#pragma once
// Work a window leaves until it is on screen.
#include <functional>

class QPainter;
class QWidget;

namespace ui {

// Runs `then` once, from the event loop, just after `widget` is first painted, so that the window
// is on screen before that work (and any message it shows) begins. A widget not painted within a
// second (a window started minimised) runs it then.
void afterFirstPaint(QWidget* widget, std::function<void()> then);

// Makes the pages of the pixels `painter` paints into (a window's, held by the program) in one
// call, the first time they are painted (platform/pages.h): a window's first paint would otherwise
// stop at the first touch of each page of them. Called where a paint begins that covers much of
// its window; once the pixels are made, it asks nothing more until the window's pixels change.
void makePixelPages(QPainter& painter);

}  // namespace ui
