/*
 * Puts the help page built into the program in the application folder if none is there, and opens
 * its sections in the browser. openPage installs first, then builds the address and hands it over,
 * whatever the install returned.
 */
#include "app/helppage.h"

#include <QDir>
#include <QFile>
#include <cerrno>

#include "platform/appfolder.h"
#include "platform/filewrite.h"
#include "platform/ui/prompts.h"

namespace app {

QString installHelpPage() {
  const QString target = platform::appFile(kHelpFile);
  if (QFile::exists(target)) return {};
  QFile shipped(QStringLiteral(":/help.html"));
  if (!shipped.open(QIODevice::ReadOnly)) return QStringLiteral("帮助页 %1 无法写入程序目录（程序里的帮助页读不出）。").arg(kHelpFile);
  // Written whole and on the disk, a new file's permissions (the shop may edit its copy), and only
  // where nothing is: a page that came meanwhile is kept.
  platform::NewFileWrite how;
  how.fill = platform::writingAll(shipped.readAll());
  how.replace = false;
  const platform::NewFileWritten written = platform::writeNewFile(target, how);
  using Failed = platform::NewFileWritten::Failed;
  // EEXIST means another page appeared after the exists check above; it is kept and counts as
  // success.
  if (written.failed == Failed::Nothing || (written.failed == Failed::Place && written.error == EEXIST)) return {};
  // Here the file is already in place and only the disk's confirmation failed, so the message
  // differs from that of a page not written.
  if (written.failed == Failed::SyncFolder)
    return QStringLiteral("帮助页 %1 已写进程序目录，但磁盘没有确认已保存（%2）。")
        .arg(kHelpFile, platform::systemErrorText(written.error));
  return QStringLiteral("帮助页 %1 无法写入程序目录（%2）。").arg(kHelpFile, platform::systemErrorText(written.error));
}

QUrl pageUrl(Page page) {
  // The section is set apart from the path, because fromLocalFile would take a "#" as part of the
  // file name.
  QUrl url = QUrl::fromLocalFile(platform::appFile(kHelpFile));
  switch (page) {
    case Page::SidebarHelp:
      url.setFragment(QStringLiteral("sidebar"));
      break;
    case Page::MenuHelp:
      url.setFragment(QStringLiteral("menu"));
      break;
    case Page::HomePage:
      url.setFragment(QStringLiteral("home"));
      break;
    case Page::Navigation:
      url.setFragment(QStringLiteral("nav"));
      break;
  }
  return url;
}

void openPage(Page page) {
  installHelpPage();
  const QUrl url = pageUrl(page);
  if (ui::prompts().openUrl(url)) return;
  // toLocalFile leaves the section out, so the user gets a plain file path to open by hand.
  ui::inform(QStringLiteral("无法打开网页浏览器，帮助页没有显示。\n请在浏览器中打开：%1")
                 .arg(QDir::toNativeSeparators(url.toLocalFile())),
             QStringLiteral("青禾云杉账本"), ui::Icon::Warning);
}

}  // namespace app
