#pragma once
// What the note form and the reprint form share: a window built from its kind's control table
// under its form name, caption and client size; the line block wired (amounts, total, capitals,
// the Enter chains along each line); a kind's faults refused when the form is built; and the one
// way both tell the user of a failure.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace notes {

class NoteLineBlock;

class NoteWindow : public ui::Form {
 protected:
  NoteWindow(const QString& formName, const QString& caption,
             const std::vector<ui::Control>& controls, int clientWidth, int clientHeight);

  // Installs the block's change handlers and its Enter chains (line 1's ending in its quantity
  // where `firstQuantityKeepsFocus`), or `chains` in their place.
  void wireBlock(NoteLineBlock& block, bool firstQuantityKeepsFocus = false,
                 const std::optional<std::vector<QStringList>>& chains = std::nullopt);
  // Throws std::logic_error naming the form and each fault, where there are any.
  void refuse(const QStringList& faults) const;
  // A warning message: what went wrong, and below it the detail where there is one.
  void failure(const QString& what, const QString& detail);
};

}  // namespace notes
