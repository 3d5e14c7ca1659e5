/*
 * Gives each control of a chain except the last a key handler holding the names after it; with A,
 * B, C, Enter in A goes to C when B is disabled.
 */
#include "shared/enter_chains.h"

#include "platform/ui/form.h"

namespace shared {

void addEnterChains(ui::Form& form, const std::vector<QStringList>& chains) {
  for (const QStringList& chain : chains) {
    for (int i = 0; i + 1 < chain.size(); ++i) {
      const QStringList rest = chain.mid(i + 1);
      form.onKeyDown(chain[i], [&form, rest](int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        for (const QString& name : rest) {
          QWidget* next = form.control(name);
          if (next && next->isEnabled() && next->isVisibleTo(&form)) {
            form.focus(name);
            return true;
          }
        }
        // Enter is consumed even when no later control can take the focus.
        return true;
      });
    }
  }
}

}  // namespace shared
