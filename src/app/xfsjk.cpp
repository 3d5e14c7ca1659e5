#include "app/xfsjk.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <utility>

#include "app/startup.h"
#include "data/own_files.h"
#include "platform/ui/controls.h"
#include "platform/db/database.h"
#include "platform/db/dbfile.h"
#include "platform/ui/prompts.h"

namespace app {
namespace {

using ui::Kind;

const char* const kTitle = "青禾云杉账本";

std::vector<ui::Control> controls() {
  using R = ui::ControlRow;
  return {
      // 240 twips high (not 180): the font's line needs them, and the box below starts there.
      R(Kind::Label, "Label1", "要修复的数据库", 1110, 1080, 1260, 180).colored("#ff0000"),
      R(Kind::TextBox, "Text1", "", 1080, 1320, 4140, 375),
      R(Kind::Button, "Command3", "....", 5250, 1320, 615, 405),
      R(Kind::Check, "Check1", "修复前备份数据库", 1230, 2010, 1935, 300).colored("#0000ff"),
      R(Kind::Button, "Command1", "开始修复", 2010, 2550, 2025, 525),
      R(Kind::Button, "Command2", "退出", 4290, 2580, 1320, 525),
  };
}

// The hourglass over the form while it lasts.
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

void tell(const QString& text, ui::Icon icon = ui::Icon::Warning) {
  ui::inform(text, QString::fromUtf8(kTitle), icon);
}

bool opensAsDatabase(const QString& path) {
  try {
    db::Database::openExisting(path);
    return true;
  } catch (const db::DbError&) {
    return false;
  }
}

}  // namespace

Xfsjk::Xfsjk() {
  setWindowTitle(QStringLiteral("Form1"));
  build(controls());
  setClientSize(8565, 5190);
  setChecked("Check1", true);
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
}

QString Xfsjk::copyName(const QString& path, const QDate& date) {
  return path.left(std::max<qsizetype>(0, path.size() - 4)) +
         date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".mdb");
}


void Xfsjk::Command3_Click() {
  setText("Text1", ui::prompts().openFileName(QString(), QStringLiteral("*.Mdb (*.MDB *.mdb)")));
}

void Xfsjk::Command1_Click() {
  if (text("Text1").trimmed().isEmpty()) return tell(QStringLiteral("请选择要修复的数据库"));
  // A path typed without a folder is a file of the folder "...." shows.
  const QString path = ui::typedPath(text("Text1"));
  if (!QFileInfo(path).isFile()) return tell(QStringLiteral("数据库文件不存在：%1").arg(path));

  // The outcome is told once the pointer is back to normal.
  const auto [outcome, icon] = [&]() -> std::pair<QString, ui::Icon> {
    BusyCursor busy;
    if (isChecked("Check1")) {
      try {
        // The online copy the backup form makes, so that notes still in the write-ahead log
        // are in it; a file that does not even open as a database is kept byte for byte, for
        // whatever can still be read from it.
        const QString copy = copyName(path, QDate::currentDate());
        if (const QString own = data::ownFileRefusal(copy); !own.isEmpty())
          return {QStringLiteral("修复前备份数据库失败，未修复：%1，修复前的备份不能写在它上面。没有写任何文件")
                      .arg(own),
                  ui::Icon::Warning};
        if (opensAsDatabase(path)) {
          db::dbfile::copy(path, copy);
        } else {
          db::dbfile::copyBytes(path, copy);
        }
      } catch (const db::dbfile::Error& e) {
        return {QStringLiteral("修复前备份数据库失败，未修复：%1").arg(e.text()), ui::Icon::Warning};
      }
    }
    try {
      const QStringList before = db::dbfile::integrityProblems(path);
      db::dbfile::vacuum(path);
      const QStringList after = db::dbfile::integrityProblems(path);
      if (!after.isEmpty())
        return {QStringLiteral("数据库已损坏，无法修复：%1").arg(after.first()), ui::Icon::Warning};
      return {before.isEmpty() ? QStringLiteral("数据库检查完毕，未发现错误，已整理完成!!")
                               : QStringLiteral("数据库修复完成!!"),
              ui::Icon::Information};
    } catch (const db::dbfile::Error& e) {
      return {QStringLiteral("数据库修复失败：%1").arg(e.text()), ui::Icon::Warning};
    }
  }();
  tell(outcome, icon);
}

void Xfsjk::Command2_Click() {
  endProgram();
}

LEDGER_REGISTER_FORM(Xfsjk, "xfsjk");

}  // namespace app
