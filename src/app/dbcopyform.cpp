#include "app/dbcopyform.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>

#include "app/backupfiles.h"
#include "app/startup.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "data/files.h"

namespace app {

namespace {
constexpr int kSteps = 10000;
}

const QString& DbCopyForm::fileFilter() {
  static const QString filter =
      QStringLiteral("文本文件(*.mdb);;Txt文件(*.Txt *.txt);;ALL File(*)");
  return filter;
}

DbCopyForm::DbCopyForm() = default;

QString DbCopyForm::livePath() { return platform::appFile(QString::fromLatin1(data::kMainDb)); }

QString DbCopyForm::livePreprintPath() {
  return platform::appFile(QString::fromLatin1(data::kPreprintDb));
}

QString DbCopyForm::preprintBeside(const QString& backup) {
  return besideBackup(backup, QString::fromLatin1(data::kPreprintDb));
}

bool DbCopyForm::isLiveFile(const QString& path) {
  for (const char* name : data::kDatabaseFiles) {
    if (db::dbfile::samePath(path, platform::appFile(QString::fromLatin1(name)))) return true;
  }
  return false;
}

void DbCopyForm::setFixedPath(const QString& field) {
  setText("Label3", livePath());
  setText(field, text("Label3"));
}

QProgressBar* DbCopyForm::bar() const { return ctl<QProgressBar>("ProgressBar1"); }

void DbCopyForm::showProgress(int done, int total) {
  QProgressBar* b = bar();
  if (!b) return;
  b->setValue(total > 0 ? int(qint64(done) * kSteps / total) : kSteps);
  b->repaint();
}

void DbCopyForm::refuse(const QString& text) {
  ui::inform(text, QString::fromUtf8(kTitle), ui::Icon::Warning);
}

void DbCopyForm::runCopy(const QString& busy, const QString& idle, const QString& done,
                         const QString& failed, const char* journal, const CopyWork& work) {
  const QString journalPath = platform::appFile(QString::fromLatin1(journal));
  if (QProgressBar* b = bar()) {
    b->setRange(0, kSteps);
    b->setValue(0);
  }
  setText("Command3", busy);
  control("Command3")->repaint();
  try {
    work(journalPath, [this](int d, int t) { showProgress(d, t); });
    showProgress(kSteps, kSteps);
    setText("Command3", idle);
    ui::prompts().message(done, QString::fromUtf8(kTitle), ui::Icon::None, ui::Buttons::Ok);
  } catch (const db::dbfile::Error& e) {
    if (QProgressBar* b = bar()) b->setValue(0);
    setText("Command3", idle);
    ui::inform(failed + e.text() + leftOpenAfterFailure(journalPath), QString::fromUtf8(kTitle),
               ui::Icon::Warning);
  }
  db::dbfile::forget(journalPath);
}

}  // namespace app
