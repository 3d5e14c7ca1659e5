#pragma once
// The restore form `sjhf` ("数据恢复"): replaces the program's database mqzosjk.mdb by a copy of
// a file the user chooses, and wvfesjk.mdb by the copy beside it (see DbCopyForm), after
// checking that each is a database of this program: both or neither. Each replaced file is kept
// as a dated copy in the application folder. Forms kept loaded but hidden
// between uses (the pickers) are unloaded first, so that they let go of the file and load afresh
// from the restored data; a form on show keeps the file in use and the restore waits for it.
#include "app/dbcopyform.h"

namespace app {

class Sjhf : public DbCopyForm {
 public:
  Sjhf();
  // The dated copy that keeps the replaced database file `fileName`:
  // mqzosjk-yyyyMMdd-HHmmss.mdb in the application folder (with a number added when that name is
  // taken).
  static QString keptCopyPath(const QString& fileName);

 protected:
  void load() override;

 private:
  void Command1_Click();  // "<<": chooses the source
  void Command3_Click();  // 开始恢复
  void Command4_Click();  // 退出
  void releaseHiddenForms();
  // Whether the chosen files carry one backup's stamp (or none of them any); otherwise the user
  // is told which backup each is from and, where a backup kept the older pair beside them, asked
  // whether to restore that pair instead (restored then).
  bool onePair(const std::vector<db::dbfile::Replacement>& files);
};

}  // namespace app
