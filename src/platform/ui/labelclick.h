#pragma once
// A label's (or any plain widget's) Click: the left mouse button pressed and released over it.
#include <functional>

class QWidget;

namespace ui {

// Calls `handler` when the left button, pressed on `widget`, is released over it.
void onLabelClick(QWidget* widget, std::function<void()> handler);

}  // namespace ui
