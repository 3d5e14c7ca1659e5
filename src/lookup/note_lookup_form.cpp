#include "lookup/note_lookup_form.h"

#include "lookup/note_view.h"
#include "data/files.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/ui/prompts.h"

namespace lookup {

NoteLookupForm::NoteLookupForm(const QString& name, const QString& caption) {
  setObjectName(name);
  setWindowTitle(caption);
  ui::setWhiteBackground(*this);
}

NoteLookupForm::~NoteLookupForm() = default;

db::RecordSource notesContaining(const QString& column, const QString& text) {
  db::RecordSource source{QStringLiteral("shb"), {}, {}};
  source.where(db::contains(column, text));
  return source;
}

bool NoteLookupForm::openNotes() {
  try {
    notes_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kSecondDb));
    company_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kSecondDb));
    listAllNotes();
    company_->open(QStringLiteral("select * from bssz"));
  } catch (const std::exception& e) {
    notes_.reset();
    company_.reset();
    failed(e);
    return false;
  }
  return true;
}

void NoteLookupForm::listAllNotes() { notes_->open(QStringLiteral("select * from shb")); }

bool NoteLookupForm::findNotes(const db::RecordSource& query) {
  notes_->open(query);
  notes_->checkIndexes();
  return !notes_->isEmpty();
}

void NoteLookupForm::showNote() {
  if (!notes_) return;
  try {
    ShowNote(*this, *notes_, *company_);
  } catch (const std::exception& e) {
    failed(e);
  }
}

bool NoteLookupForm::askAgain() {
  return ui::askYesNo(QStringLiteral("没有查询到客户，是否重新查询？"), QStringLiteral("客户查询"));
}

void NoteLookupForm::failed(const std::exception& e) { ui::reportDatabaseFailure(windowTitle(), e); }

}  // namespace lookup
