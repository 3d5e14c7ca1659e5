#pragma once
// What 按公司名称查询 and 按编号查询 share: the notes of shb and the own company's first row of
// bssz in tjyxsjk.mdb, each on its own data source, the note view with its margin texts, and the
// question after a search that found nothing.
#include <memory>

#include "platform/ui/form.h"

namespace db {
class DataSource;
struct RecordSource;
}  // namespace db

namespace lookup {

class NoteLookupForm : public ui::Form {
  Q_OBJECT
 public:
  ~NoteLookupForm() override;

 protected:
  NoteLookupForm(const QString& name, const QString& caption);
  // Opens the whole of shb and bssz; false (and said) when the file cannot be read.
  bool openNotes();
  // The whole of shb again, the first note current.
  void listAllNotes();
  // Opens the notes on `query`; true when any was found. Throws db::DbError, also when an index
  // the query is answered through is damaged (db::DataSource::checkIndexes).
  bool findNotes(const db::RecordSource& query);
  // ShowNote on the current note; a read that fails is told.
  void showNote();
  // The question after a search without a match; true for Yes.
  static bool askAgain();
  // Tells a database failure under the form's caption.
  void failed(const std::exception& e);

  std::unique_ptr<db::DataSource> notes_, company_;
};

// The notes of shb whose column `column` contains `text` (bound; "%" and "_" act as wildcards).
db::RecordSource notesContaining(const QString& column, const QString& text);

}  // namespace lookup
