#pragma once
// What 按公司名称查询 and 按编号查询 share: a list form over the notes of shb in tjyxsjk.mdb, the
// own company's first row of bssz on a data source of its own, the note view of the current note
// with its margin texts, and the question after a search that found nothing.
#include <memory>

#include "data/files.h"
#include "lookup/list_form.h"

namespace lookup {

// The list of every note lookup, which its configuration names: the whole of shb in the file
// below, where the own company's bssz is read too.
inline const QString kNotesFile = QString::fromLatin1(data::kSecondDb);
inline const db::RecordSource kAllNotes{QStringLiteral("shb")};

class NoteLookupForm : public ListForm {
  Q_OBJECT
 public:
  ~NoteLookupForm() override;

 protected:
  // `config` names kNotesFile and kAllNotes as its file and whole list.
  explicit NoteLookupForm(ListFormConfig config);
  // Opens the whole list and bssz of its file; false (and said) when the file cannot be read.
  bool openNotes();
  // ShowNote on the current note; a read that fails is told.
  void showCurrent() override;

  std::unique_ptr<db::DataSource> company_;
};

}  // namespace lookup
