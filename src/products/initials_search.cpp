#include "products/initials_search.h"

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "products/catalogue.h"

namespace products {

InitialsSearch::InitialsSearch(ui::Form& form, db::DataSource& list, QString searchBox,
                               QString findButton, QString errorTitle, Hooks hooks)
    : form_(form),
      list_(list),
      searchBox_(std::move(searchBox)),
      findButton_(std::move(findButton)),
      errorTitle_(std::move(errorTitle)),
      hooks_(std::move(hooks)) {}

bool InitialsSearch::reopenAll() {
  try {
    listAll(list_);
  } catch (const db::DbError& e) {
    reportDbError(errorTitle_, e);
    return false;
  }
  if (hooks_.listChanged) hooks_.listChanged();
  return true;
}

void InitialsSearch::find() {
  const QString typed = form_.text(searchBox_);
  if (typed.isEmpty()) {
    ui::inform(kSearchPrompt, kSearchPromptTitle);
    form_.focus(searchBox_);
    return;
  }
  bool found = false;
  try {
    found = searchByInitials(list_, typed.trimmed());
  } catch (const db::DbError& e) {
    reportDbError(errorTitle_, e);
    reopenAll();
    return;
  }
  if (found) {
    if (hooks_.listChanged) hooks_.listChanged();
    hooks_.showRecord();
    return;
  }
  if (hooks_.listChanged) hooks_.listChanged();
  if (ui::askYesNo(kNoMatchQuestion, kNoMatchTitle)) {
    form_.setText(searchBox_, QString());
    form_.focus(searchBox_);
    if (reopenAll() && hooks_.afterRetry) hooks_.afterRetry();
  } else {
    if (reopenAll()) hooks_.showRecord();
    form_.focus(findButton_);
  }
}

void InitialsSearch::refresh() {
  form_.setText(searchBox_, QString());
  form_.focus(searchBox_);
  if (reopenAll()) hooks_.showRecord();
}

}  // namespace products
