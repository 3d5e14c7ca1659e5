#pragma once
// What the note form and the reprint form share: a window built from its kind's control table
// under its form name, caption and client size; the line block wired (amounts, total, capitals,
// the Enter chains along each line); a kind's faults refused when the form is built; and the one
// way both tell the user of a failure.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "notes/note_lines.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace notes {

class NoteWindow : public ui::Form {
 public:
  // The boxes of the note lines the window shows, line 1 first (none before its block is wired).
  std::vector<LineBoxes> lineBoxes() const;

 protected:
  NoteWindow(const QString& formName, const QString& caption,
             const std::vector<ui::Control>& controls, int clientWidth, int clientHeight);

  // Installs the block's change handlers and its Enter chains (line 1's ending in its quantity
  // where `firstQuantityKeepsFocus`), or `chains` in their place.
  void wireBlock(NoteLineBlock& block, bool firstQuantityKeepsFocus = false,
                 const std::optional<std::vector<QStringList>>& chains = std::nullopt);
  // Throws platform::ProgramError naming the form and each fault, where there are any.
  void refuse(const QStringList& faults) const;
  // A warning message: what went wrong, and below it the detail where there is one.
  void failure(const QString& what, const QString& detail);

 private:
  const NoteLineBlock* wiredBlock_ = nullptr;
};

}  // namespace notes
