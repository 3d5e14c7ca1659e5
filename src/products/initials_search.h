#pragma once
// The initials search of the forms that list the catalogue (the product management form and the
// catalogue picker): a search box, a find button, a refresh button, and a list over pmgg whose
// current row the form shows in its boxes.
//
// Find: an empty search box (as typed; blanks count as text) is told and gets the focus; else
// the list is narrowed to the products whose initials contain the trimmed text. A match shows
// the first matching product. No match asks whether to search again: Yes empties and focuses
// the search box and lists the whole catalogue again, the boxes keeping what they showed; No
// lists the whole catalogue, shows its first product and puts the focus on the find button.
// Refresh empties and focuses the search box, lists the whole catalogue and shows its first
// product. A database failure is told and leaves the boxes as they were.
#include <QString>
#include <functional>

namespace db {
class DataSource;
}
namespace ui {
class Form;
}

namespace products {

class InitialsSearch {
 public:
  struct Hooks {
    std::function<void()> showRecord;   // copies the list's current row into the form's boxes
    std::function<void()> listChanged;  // the list was opened again (the grid re-reads it)
    std::function<void()> afterRetry;   // optional: after the Yes answer listed everything again
  };
  InitialsSearch(ui::Form& form, db::DataSource& list, QString searchBox, QString findButton,
                 QString errorTitle, Hooks hooks);

  void find();
  void refresh();

 private:
  bool reopenAll();
  ui::Form& form_;
  db::DataSource& list_;
  QString searchBox_, findButton_, errorTitle_;
  Hooks hooks_;
};

}  // namespace products
