/*
 * Opens the note list together with the own company's row and shows the current note from both.
 */
#include "lookup/note_lookup_form.h"

#include "lookup/note_view.h"
#include "platform/db/datasource.h"

namespace lookup {

NoteLookupForm::NoteLookupForm(ListFormConfig config) : ListForm(std::move(config)) {}

NoteLookupForm::~NoteLookupForm() = default;

bool NoteLookupForm::openNotes() {
  const bool opened = openList([this] {
    company_ = std::make_unique<db::DataSource>(config().file);
    company_->open(db::RecordSource{QStringLiteral("bssz")});
  });
  // The source is created before it is opened, so a failed open could otherwise leave one without
  // its rows.
  if (!opened) company_.reset();
  return opened;
}

void NoteLookupForm::showCurrent() {
  if (!listSource()) return;
  try {
    ShowNote(*this, *listSource(), *company_);
  } catch (const std::exception& e) {
    failed(e);
  }
}

}  // namespace lookup
