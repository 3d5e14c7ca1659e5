#include "lookup/note_lookup_form.h"

#include "data/files.h"
#include "lookup/note_view.h"
#include "platform/db/datasource.h"

namespace lookup {
namespace {

ListFormConfig overNotes(ListFormConfig config) {
  config.file = QString::fromLatin1(data::kSecondDb);
  config.fullList = db::RecordSource{QStringLiteral("shb")};
  return config;
}

}  // namespace


NoteLookupForm::NoteLookupForm(ListFormConfig config) : ListForm(overNotes(std::move(config))) {}

NoteLookupForm::~NoteLookupForm() = default;

bool NoteLookupForm::openNotes() {
  const bool opened = openList([this] {
    company_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kSecondDb));
    company_->open(db::RecordSource{QStringLiteral("bssz")});
  });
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
