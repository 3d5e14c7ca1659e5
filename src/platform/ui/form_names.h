#pragma once
// The names of every form registered with LEDGER_REGISTER_FORM (ui::FormRegistry), sorted: for
// whatever must reach every form, such as the tests that drive them all.
#include <QStringList>

namespace ui {

QStringList registeredFormNames();

}  // namespace ui
