#pragma once
// What 按公司名称查询 and 按编号查询 share: a list form over the notes of shb in tjyxsjk.mdb, the
// own company's first row of bssz on a data source of its own, the note view of the current note
// with its margin texts, and the question after a search that found nothing.
#include <memory>

#include "lookup/list_form.h"

namespace lookup {

class NoteLookupForm : public ListForm {
  Q_OBJECT
 public:
  ~NoteLookupForm() override;

 protected:
  // `config` without its file and whole list, which are those of shb.
  explicit NoteLookupForm(ListFormConfig config);
  // Opens the whole of shb and bssz; false (and said) when the file cannot be read.
  bool openNotes();
  // ShowNote on the current note; a read that fails is told.
  void showCurrent() override;

  std::unique_ptr<db::DataSource> company_;
};

}  // namespace lookup
