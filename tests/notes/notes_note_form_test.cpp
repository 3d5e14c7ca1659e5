// The note form's configuration: every kind names only controls it has, and one that names a
// control it lacks is refused when its form is built.
#include <stdexcept>

#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/stjyx2.h"
#include "notes/note_form.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy.h"
#include "notes/stockin/rkddy2.h"
#include "support/test_support.h"

namespace {

// A form of `kind` as built, without loading it (nothing is opened or read).
class Built : public ui::Form {
 public:
  explicit Built(const notes::NoteKind& kind) { build(kind.controls); }
};

TEST(NoteKinds, EveryKindNamesOnlyControlsItHas) {
  const notes::NoteKind kinds[] = {notes::Stjyx2::configuration(), notes::Ckddy::configuration(),
                                   notes::Ckpk::configuration(),   notes::Rkddy2::configuration(),
                                   notes::Ckpy::configuration(),   notes::Rkddy::configuration()};
  for (const notes::NoteKind& kind : kinds) {
    SCOPED_TRACE(kind.formName.toStdString());
    Built form(kind);
    EXPECT_EQ(notes::missingControls(kind, form), QStringList());
    EXPECT_EQ(notes::callerKeys(kind).size(), size_t(kind.pickerKeys.size()));
  }
}

TEST(NoteKinds, AKindNamingAControlItLacksIsRefused) {
  notes::NoteKind kind = notes::Stjyx2::configuration();
  kind.boxes.stock = "Text999";
  kind.lines[4].hiddenInitials = "Text998";
  Built form(kind);
  EXPECT_EQ(notes::missingControls(kind, form), (QStringList{"Text999", "Text998"}));
  EXPECT_THROW(notes::NoteForm{kind}, std::logic_error);
}

}  // namespace
