#pragma once
// Several Enter chains on one form (the form layer keeps one chain per form): Enter in a box of a
// chain moves the focus to the next enabled, visible control of the same chain; the last box of a
// chain keeps the focus. Each box of a chain gets a key-down handler, so a box may belong to one
// chain only and should have no key-down handler of its own.
#include <QStringList>
#include <vector>

namespace ui {
class Form;
}

namespace shared {

void addEnterChains(ui::Form& form, const std::vector<QStringList>& chains);

}  // namespace shared
