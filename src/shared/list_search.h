#pragma once
// The search of a list form by a text box: customers in the note forms, items in the pickers,
// products in the product management form.
//
// An empty box (as typed; blanks count as text) shows the form's prompt and puts the focus back
// into the box. Otherwise the list is searched for the trimmed text; a match makes the first row
// current, shows it and moves the focus to `focusAfterMatch` (when one is named). No match asks
// the form's question (the customer lists' kNoCustomerQuestion or one of its own): Yes empties the
// box, puts the focus into it, lists everything again (the boxes keep the record shown before)
// and runs `afterYes`; No lists everything again, shows its first row and moves the focus to
// `focusAfterNo`. A focus on a disabled control stays where it was. A text longer than
// kMaxSearchText is refused before anything is searched (see refuseOverlongSearch). A database
// error of the search is told in a message box; the list is then listed whole again.
#include <QString>
#include <functional>

namespace ui {
class Form;
}

namespace shared {

// The question when a search of customers (or of notes by customer) found nothing.
inline const QString kNoCustomerQuestion = QStringLiteral("没有查询到客户，是否重新查询？");

// Every field is named where a search is run.
struct ListSearch {
  QString box;           // the search box
  QString emptyMessage;  // the prompt for an empty box (title "信息提示")
  std::function<bool(const QString& trimmed)> search;  // re-queries the list; true on a match
  std::function<void()> listAll;                       // the whole list again
  std::function<void()> showCurrent;                   // the current row into the form's boxes
  QString focusAfterNo;
  QString notFoundQuestion;
  QString focusAfterMatch;         // "" : the focus stays
  std::function<void()> afterYes;  // may be empty
};

void runListSearch(ui::Form& form, const ListSearch& search);

// What a form does after an answer to its no-match question, in this order: the search box
// emptied with the focus put into it, the whole list again, its first row shown in the form's
// boxes, the focus moved to `focus` ("" : it stays).
struct NoMatchAnswer {
  bool emptyBox;
  bool listAll;
  bool showFirst;
  QString focus;
};

// The question a form asks when a search found nothing (Yes/No, title "客户查询", Yes
// preselected) and what follows each answer.
struct NoMatch {
  QString question;
  NoMatchAnswer yes, no;
};

// Asks `noMatch.question` and carries out the answer on `form` (`box` its search box); returns
// true for Yes. `listAll` and `showFirst` may throw; the steps after a throw are not taken.
bool answerNoMatch(ui::Form& form, const QString& box, const NoMatch& noMatch,
                   const std::function<void()>& listAll, const std::function<void()>& showFirst);

// The longest search text (in characters) every search of the program takes: the lists', the note
// lookups' and the query forms' (each checks its boxes with refuseOverlongSearch before it
// searches). No name, number or remark
// comes near it, and the database takes no search pattern of much more than ten thousand.
inline constexpr int kMaxSearchText = 1000;
// A search text longer than kMaxSearchText: says so ("查找内容太长…", title "信息提示"), puts the
// focus back into `box`, whose text stays as typed, and returns true.
bool refuseOverlongSearch(ui::Form& form, const QString& box, const QString& text);

}  // namespace shared
