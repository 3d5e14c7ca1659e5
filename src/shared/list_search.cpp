#include "shared/list_search.h"

#include "platform/ui/form.h"
#include "platform/ui/prompts.h"

namespace shared {

void runListSearch(ui::Form& form, const ListSearch& s) {
  const QString typed = form.text(s.box);
  if (typed.isEmpty()) {
    ui::inform(s.emptyMessage, QStringLiteral("信息提示"));
    form.focus(s.box);
    return;
  }
  if (s.search(typed.trimmed())) {
    s.showCurrent();
    if (!s.focusAfterMatch.isEmpty()) form.focus(s.focusAfterMatch);
    return;
  }
  if (ui::askYesNo(s.notFoundQuestion, QStringLiteral("客户查询"))) {
    form.setText(s.box, QString());
    form.focus(s.box);
    s.listAll();
    if (s.afterYes) s.afterYes();
  } else {
    s.listAll();
    s.showCurrent();
    form.focus(s.focusAfterNo);
  }
}

}  // namespace shared
