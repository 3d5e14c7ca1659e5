#pragma once
// The control names a form's configuration uses, each with the role it plays there, as an engine
// lists them (the note form its kind's, the reprint form its kind's): which of them the built form
// lacks, and which control is given two roles. A name that owns its role (a box, a line's box, a
// button) is listed with owns(); a name that only refers to a control owning another role (a
// focus, a required box, the Tab order) with refers().
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "notes/note_lines.h"

namespace ui {
class Form;
}

namespace notes {

class KindControls {
 public:
  void owns(const QString& name, const QString& role);
  void owns(const std::optional<QString>& name, const QString& role);  // none: nothing listed
  void refers(const QString& name, const QString& role);
  void refers(const QStringList& names, const QString& role);
  // The boxes of `lines`, owned as "line k …" (k from 1): the picker where the line has one, the
  // seven boxes and the hidden boxes; the deciding box referred to.
  void ownLines(const std::vector<LineBoxes>& lines);

  // The names `built` has no control of, each once, in the order they were listed.
  QStringList missing(const ui::Form& built) const;
  // A control owned in a second role: its name, the role it had first, the other.
  struct TwoRoles {
    QString name, first, second;
  };
  std::vector<TwoRoles> inTwoRoles() const;

 private:
  struct Use {
    QString name, role;
    bool owns;
  };
  std::vector<Use> uses_;
};

}  // namespace notes
