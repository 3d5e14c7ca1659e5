#pragma once
// One row of a form's control table, written in one line: kind, name, caption and place in
// twips, then what differs from the defaults (parent, font, colour, disabled, hidden).
#include "platform/ui/controls.h"

namespace app {

struct ControlRow : ui::Control {
  ControlRow(ui::Kind k, const char* controlName, const char* text, int l, int t, int w, int h) {
    name = QString::fromUtf8(controlName);
    kind = k;
    caption = QString::fromUtf8(text);
    left = l;
    top = t;
    width = w;
    height = h;
  }
  ControlRow& in(const char* parentName) {
    parent = QString::fromUtf8(parentName);
    return *this;
  }
  ControlRow& withFont(const ui::Font& f) {
    font = f;
    return *this;
  }
  ControlRow& colored(const char* rgb) {
    color = QString::fromLatin1(rgb);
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
};

}  // namespace app
