#pragma once
// Shorthand for the rows of a form's control table.
#include "platform/ui/controls.h"

namespace shared {

inline ui::Control makeControl(const QString& name, ui::Kind kind, const QString& caption, int left,
                               int top, int width, int height, const QString& parent = QString()) {
  ui::Control c;
  c.name = name;
  c.kind = kind;
  c.caption = caption;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.parent = parent;
  return c;
}

}  // namespace shared
