#pragma once
// A mistake in the program's own tables, never the user's nor a file's: a control name a form
// lacks, a column or table the program does not declare, a form's configuration that contradicts
// itself, a data source used out of turn. Raised where the mistake is found (when a form is built,
// wherever that is possible) and reported to the user by the application's guard
// (ui::Application: "程序出错，刚才的操作没有完成。" and the text); the program goes on.
// db::DbError is for files and SQL only.
#include <QString>
#include <stdexcept>

namespace platform {

class ProgramError : public std::logic_error {
 public:
  explicit ProgramError(const QString& what) : std::logic_error(what.toStdString()) {}
};

}  // namespace platform
