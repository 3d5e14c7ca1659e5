#pragma once
// A label's Click: the left mouse button pressed and released over it.
#include <functional>

class QWidget;

namespace app {

// Calls `handler` when the left button, pressed on `widget`, is released over it.
void onLabelClick(QWidget* widget, std::function<void()> handler);

}  // namespace app
