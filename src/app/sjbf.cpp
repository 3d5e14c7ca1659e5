#include "app/sjbf.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "app/backupfiles.h"
#include "app/startup.h"
#include "platform/filewrite.h"
#include "data/files.h"
#include "data/own_files.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"

namespace app {
namespace {

using ui::Kind;

std::vector<ui::Control> controls() {
  using R = ui::ControlRow;
  return {
      R(Kind::Frame, "Frame1", "", 1200, 2040, 5055, 1215),
      R(Kind::Label, "Label2", "选择备份文件路径", 120, 840, 1695, 255).in("Frame1"),
      R(Kind::TextBox, "Text2", "", 2040, 720, 2535, 300).in("Frame1"),
      R(Kind::Button, "Command2", "<<", 4560, 720, 375, 300).in("Frame1"),
      R(Kind::Progress, "ProgressBar1", "", 2280, 3360, 2655, 375),
      R(Kind::Button, "Command3", "开始备份", 2400, 3840, 1575, 495).disabled(),
      R(Kind::Button, "Command4", "退出", 4200, 3840, 1215, 495),
      R(Kind::Label, "Label4", "备份时文件名需为mqzosjk", 2880, 4560, 2655, 255),
      R(Kind::Label, "Label3", "", 0, 0, 0, 0).hidden(),
      R(Kind::TextBox, "Text1", "", 0, 0, 0, 0).hidden(),
  };
}

}  // namespace

Sjbf::Sjbf() {
  setWindowTitle(QStringLiteral("数据备份"));
  build(controls());
  setClientSize(9570, 7650);
  onClick("Command2", [this] { Command2_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
}

void Sjbf::load() { setFixedPath("Text1"); }

void Sjbf::Command2_Click() {
  setText("Text2", ui::prompts().saveFileName(QString(), fileFilter()));
  setEnabled("Command3", true);
}

void Sjbf::Command3_Click() {
  const QString source = text("Text1");
  if (text("Text2").trimmed().isEmpty()) return refuse(QStringLiteral("请选择备份文件路径"));
  // A path typed without a folder is a file of the folder "<<" shows.
  const QString target = ui::typedPath(text("Text2"));
  if (const QString why = platform::nameRefusal(QFileInfo(target).fileName()); !why.isEmpty())
    return refuse(QStringLiteral("备份文件名 %1 %2，请换一个文件名").arg(QFileInfo(target).fileName(), why));
  const QString preprint = livePreprintPath();
  const QString preprintCopy = preprintBeside(target);
  // A restore kept open may be finished or undone now: which live files there are is read after it.
  if (!earlierWorkSettled(QStringLiteral("数据备份"))) return;
  // Both copies say that they belong together.
  const db::dbfile::PairStamp stamp = db::dbfile::newPairStamp();
  // What is looked at on the target's disk is looked at off the window thread.
  runCopy(QStringLiteral("正在备份..."), QStringLiteral("开始备份"),
          QStringLiteral("数据备份完成!!"), QStringLiteral("数据备份失败："), data::kBackupJournal,
          {{target, preprintCopy}, false},
          [source, target, preprint, preprintCopy, stamp](const QString& journal,
                                                   const db::dbfile::Progress& progress) {
            if (!QFileInfo(source).isFile())
              throw Refusal(QStringLiteral("数据库文件不存在：%1").arg(source));
            // Neither file of the backup may be one of the program's own.
            if (const QString own = data::ownFileRefusal(target); !own.isEmpty())
              throw Refusal(QStringLiteral("%1，不能用作备份文件。没有写任何文件，请选择别的备份文件名").arg(own));
            if (const QString own = data::ownFileRefusal(preprintCopy); !own.isEmpty())
              throw Refusal(QStringLiteral("备份要在 %1 旁边写下套打送货单数据的副本，而 %2，不能写在它上面。"
                                           "没有写任何文件，请选择别的备份文件名")
                                .arg(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()), own));
            for (const QString& file : {target, preprintCopy})
              if (QFileInfo(file).isDir())
                throw Refusal(QStringLiteral("%1 是一个文件夹，请选择别的备份文件名")
                                  .arg(QDir::toNativeSeparators(file)));
            // Every name the backup may write there fits the disk's own limit, before anything
            // is written.
            const QString folder = QFileInfo(target).absolutePath();
            if (QFileInfo(folder).isDir())
              for (const QString& name : namesOfBackup(target, QDateTime::currentDateTime()))
                if (const QString why = platform::nameLengthRefusal(folder, name); !why.isEmpty())
                  throw Refusal(QStringLiteral("备份要在 %1 写下的 %2 %3，请换一个短一些的文件名。没有写任何文件")
                                    .arg(QDir::toNativeSeparators(folder), name, why));
            // The pre-printed note's file goes with it, once it exists.
            std::vector<db::dbfile::CopyPair> files{{source, target}};
            if (QFileInfo(preprint).isFile()) files.push_back({preprint, preprintCopy});
            return db::dbfile::notesText(db::dbfile::copy(files, journal, progress, stamp));
          });
}

void Sjbf::Command4_Click() { unload(); }

LEDGER_REGISTER_FORM(Sjbf, "sjbf");

}  // namespace app
