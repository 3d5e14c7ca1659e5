/*
 * Builds a form from a control table and ties one line block to it. wireBlock keeps the block's
 * address and lineBoxes later asks that same block for its boxes, so its answer depends on
 * wireBlock having run. refuse stops a faulty form with an exception, while failure shows a
 * message and returns.
 */
#include "notes/note_window.h"

#include "notes/note_lines.h"
#include "platform/program_error.h"
#include "platform/ui/prompts.h"

namespace notes {

NoteWindow::NoteWindow(const QString& formName, const QString& caption,
                       const std::vector<ui::Control>& controls, int clientWidth,
                       int clientHeight) {
  setObjectName(formName);
  setWindowTitle(caption);
  build(controls);
  setClientSize(clientWidth, clientHeight);
}

void NoteWindow::wireBlock(NoteLineBlock& block, bool firstQuantityKeepsFocus,
                           const std::optional<std::vector<QStringList>>& chains) {
  // Only the address is kept, so the block must live as long as lineBoxes may be called.
  wiredBlock_ = &block;
  block.wire();
  // Given chains replace the block's own altogether, and firstQuantityKeepsFocus then has no
  // effect; a given but empty list installs none.
  for (const QStringList& chain : chains ? *chains : block.enterChains(firstQuantityKeepsFocus)) {
    addEnterChain(chain);
  }
}

std::vector<LineBoxes> NoteWindow::lineBoxes() const {
  std::vector<LineBoxes> lines;
  for (int k = 1; wiredBlock_ && k <= wiredBlock_->count(); ++k) lines.push_back(wiredBlock_->boxes(k));
  return lines;
}

void NoteWindow::refuse(const QStringList& faults) const {
  if (faults.isEmpty()) return;
  throw platform::ProgramError(QStringLiteral("窗体 %1 的设定有误：%2")
                                   .arg(objectName(), faults.join(QStringLiteral("; "))));
}

void NoteWindow::failure(const QString& what, const QString& detail) {
  ui::inform(detail.isEmpty() ? what : what + QStringLiteral("\n") + detail,
             QStringLiteral("信息提示"), ui::Icon::Warning);
}

}  // namespace notes
