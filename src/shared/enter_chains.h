#pragma once
// Several Enter chains on one form (the form layer keeps one chain per form): Enter in a control of
// a chain moves the focus to the next enabled, visible control of the same chain. The last control
// of a chain keeps the form's own Enter behaviour (a text box keeps the focus, a button is
// pressed). Each control of a chain but the last gets a key-down handler, so it may belong to one
// chain only and should have no key-down handler of its own.
#include <QStringList>
#include <vector>

namespace ui {
class Form;
}

namespace shared {

void addEnterChains(ui::Form& form, const std::vector<QStringList>& chains);

}  // namespace shared
