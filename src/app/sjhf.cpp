#include "app/sjhf.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "app/backupfiles.h"
#include "app/startup.h"
#include "platform/ui/controls.h"
#include "platform/appfolder.h"
#include "platform/samefile.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "shared/questions.h"
#include "data/files.h"

namespace app {
namespace {

using ui::Kind;

std::vector<ui::Control> controls() {
  using R = ui::ControlRow;
  return {
      R(Kind::Frame, "Frame1", "", 960, 2160, 4935, 1215),
      R(Kind::Label, "Label1", "选择恢复的数据", 240, 360, 1695, 255).in("Frame1"),
      R(Kind::TextBox, "Text1", "", 2040, 240, 2535, 300).in("Frame1"),
      R(Kind::Button, "Command1", "<<", 4560, 240, 375, 300).in("Frame1"),
      R(Kind::Progress, "ProgressBar1", "", 3000, 3480, 2415, 375),
      R(Kind::Button, "Command3", "开始恢复", 2280, 3960, 1695, 495).disabled(),
      R(Kind::Button, "Command4", "退出", 4200, 3960, 1215, 495),
      R(Kind::Label, "Label4", "恢复时文件名需为mqzosjk", 2640, 4800, 2655, 255),
      R(Kind::Label, "Label3", "", 0, 0, 0, 0).hidden(),
      R(Kind::TextBox, "Text2", "", 0, 0, 0, 0).hidden(),
  };
}

}  // namespace

Sjhf::Sjhf() {
  setWindowTitle(QStringLiteral("数据恢复"));
  build(controls());
  setClientSize(9180, 7350);
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
}

QString Sjhf::keptCopyPath(const QString& fileName) {
  return newDatedCopy(platform::appFolder(), fileName);
}

void Sjhf::releaseHiddenForms() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* form = qobject_cast<ui::Form*>(window);
    if (form && form != this && !form->isVisible() && !form->isUnloaded()) form->unload();
  }
  // Their data sources close as the forms go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Sjhf::load() { setFixedPath("Text2"); }

void Sjhf::Command1_Click() {
  setText("Text1", ui::prompts().openFileName(QString(), fileFilter()));
  setEnabled("Command3", true);
}

void Sjhf::Command3_Click() {
  if (text("Text1").trimmed().isEmpty()) return refuse(QStringLiteral("请选择恢复的数据"));
  // A path typed without a folder is a file of the folder "<<" shows.
  const QString chosen = ui::typedPath(text("Text1"));
  const QString live = text("Text2");
  // A set kept open may be finished or undone now, on the very disk chosen: what the chosen
  // files are, and which of them are there, is read after it.
  if (!earlierWorkSettled(QStringLiteral("数据恢复"))) return;
  const QString livePreprint = livePreprintPath();
  const QString keptMain = keptCopyPath(QString::fromLatin1(data::kMainDb));
  const QString keptPreprint = keptCopyPath(QString::fromLatin1(data::kPreprintDb));
  releaseHiddenForms();
  // The form may go while the work runs (unloaded by the program).
  const QPointer<Sjhf> self(this);
  offered_ = std::make_shared<QString>();
  restoreNext_.clear();
  // The chosen files, on whatever disk they are, are looked at off the window thread.
  runCopy(QStringLiteral("正在恢复..."), QStringLiteral("开始恢复"), QStringLiteral("数据恢复完成!!"),
          QStringLiteral("数据恢复失败："), data::kRestoreJournal, {{live, livePreprint}, true},
          [chosen, live, livePreprint, keptMain, keptPreprint, offered = offered_](
              const QString& journal, const db::dbfile::Progress& progress) {
            if (!QFileInfo(chosen).isFile())
              throw Refusal(QStringLiteral("所选文件不存在：%1").arg(chosen));
            if (platform::sameFile(chosen, live))
              throw Refusal(QStringLiteral("所选文件就是正在使用的数据库，无需恢复"));
            QString why;
            if (!db::dbfile::isProgramDatabase(chosen, QString::fromLatin1(data::kMainDb), &why))
              throw Refusal(QStringLiteral("所选文件不是本软件的数据库，不能恢复\n（%1）").arg(why));
            const QString main = QString::fromLatin1(data::kMainDb);
            const QString preprint = QString::fromLatin1(data::kPreprintDb);
            std::vector<db::dbfile::Replacement> files{{chosen, live, main, keptMain}};
            // The pre-printed note's file comes back from beside the backup; a backup without it
            // (made before it travelled along) leaves the live one as it is, and says so.
            const QString preprintCopy = preprintBeside(chosen);
            QString added;
            if (QFileInfo(preprintCopy).isFile()) {
              if (!db::dbfile::isProgramDatabase(preprintCopy, preprint, &why))
                throw Refusal(QStringLiteral("%1 不是本软件的套打送货单数据库，不能恢复\n（%2）")
                                  .arg(preprintCopy, why));
              files.push_back({preprintCopy, livePreprint, preprint, keptPreprint});
            } else if (QFileInfo(livePreprint).isFile()) {
              added = QStringLiteral("\n备份旁没有 %1，套打送货单的数据（%2）没有恢复，保持原样。")
                          .arg(QFileInfo(preprintCopy).fileName(), preprint);
            }
            refuseUnlessOnePair(files, *offered);
            const QStringList notes = db::dbfile::replace(files, journal, progress);
            return db::dbfile::notesText(notes) + added;
          });
  // The older pair offered in place of a refused one, when the user took it.
  if (self && !restoreNext_.isEmpty()) {
    setText("Text1", restoreNext_);
    Command3_Click();
  }
}

void Sjhf::refuseUnlessOnePair(const std::vector<db::dbfile::Replacement>& files, QString& offered) {
  std::vector<db::dbfile::StampedFile> stamps;
  for (const db::dbfile::Replacement& f : files)
    stamps.push_back({f.chosen, db::dbfile::pairStampOf(f.chosen)});
  const std::optional<QString> mixed = db::dbfile::notOnePair(stamps);
  if (!mixed) return;
  QString text = QStringLiteral("所选的两个文件不是同一次备份的，不能一起恢复：%1。没有恢复任何文件。").arg(*mixed);
  const QString older = olderPairBeside(files[0].chosen);
  if (!older.isEmpty()) {
    // The older pair that a backup over these files kept: offered in their place.
    text += QStringLiteral("\n\n这个备份旁留着备份前的一对数据 %1、%2。要恢复这一对吗？")
                .arg(QDir::toNativeSeparators(older),
                     QDir::toNativeSeparators(besideBackup(older, QString::fromLatin1(data::kPreprintDb))));
    offered = older;
  }
  throw Refusal(text);
}

void Sjhf::tellRefusal(const QString& text) {
  if (!offered_ || offered_->isEmpty()) return refuse(text);
  if (questions::ask(questions::Question::RestoreOlderPair, QString::fromUtf8(kTitle), text))
    restoreNext_ = *offered_;
}

void Sjhf::Command4_Click() { unload(); }

LEDGER_REGISTER_FORM(Sjhf, "sjhf");

}  // namespace app
