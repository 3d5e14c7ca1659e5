/*
 * Drives a list search from box to result through callbacks the form supplies: prompt, length
 * check, query, then the match, the failure or the no-match question. answerNoMatch() carries out
 * the chosen answer from a small table of steps.
 */
#include "shared/list_search.h"

#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"

namespace shared {

bool refuseOverlongSearch(ui::Form& form, const QString& box, const QString& text) {
  // 1000 characters pass, 1001 are refused.
  if (text.size() <= kMaxSearchText) return false;
  ui::inform(QStringLiteral("查找内容太长（最多%1个字），请缩短后再查找。").arg(kMaxSearchText),
             QStringLiteral("信息提示"));
  form.focus(box);
  return true;
}

void runListSearch(ui::Form& form, const ListSearch& s) {
  const QString typed = form.text(s.box);
  if (typed.isEmpty()) {
    ui::inform(s.emptyMessage, QStringLiteral("信息提示"));
    form.focus(s.box);
    return;
  }
  if (refuseOverlongSearch(form, s.box, typed.trimmed())) return;
  try {
    if (s.search(typed.trimmed())) {
      s.showCurrent();
      if (!s.focusAfterMatch.isEmpty()) form.focus(s.focusAfterMatch);
      return;
    }
  } catch (const db::DbError& e) {
    ui::inform(QStringLiteral("查找没有完成：数据库出错。\n%1").arg(QString::fromUtf8(e.what())),
               QStringLiteral("信息提示"), ui::Icon::Critical);
    form.focus(s.box);
    // Relisting can fail just as the search did, so it has its own try and adds no second message.
    try {
      s.listAll();
      s.showCurrent();
    } catch (const db::DbError&) {
      // The list stays as the failed search left it; the message above has said why.
    }
    return;
  }
  // The flags are emptyBox, listAll, showFirst: Yes clears and relists, No relists, shows a row
  // and moves the focus. This runs outside the try, so a database error in it reaches the caller.
  const NoMatch noMatch{s.notFoundQuestion, {true, true, false, QString()},
                        {false, true, true, s.focusAfterNo}};
  if (answerNoMatch(form, s.box, noMatch, s.listAll, s.showCurrent) && s.afterYes) s.afterYes();
}

bool answerNoMatch(ui::Form& form, const QString& box, const NoMatch& noMatch,
                   const std::function<void()>& listAll, const std::function<void()>& showFirst) {
  const bool yes = ui::askYesNo(noMatch.question, QStringLiteral("客户查询"));
  const NoMatchAnswer& then = yes ? noMatch.yes : noMatch.no;
  if (then.emptyBox) {
    form.setText(box, QString());
    form.focus(box);
  }
  if (then.listAll) listAll();
  if (then.showFirst) showFirst();
  if (!then.focus.isEmpty()) form.focus(then.focus);
  return yes;
}

}  // namespace shared
