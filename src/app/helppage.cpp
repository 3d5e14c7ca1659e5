#include "app/helppage.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

#include "platform/appfolder.h"
#include "platform/ui/prompts.h"

namespace app {

bool installHelpPage() {
  const QString target = platform::appFile(kHelpFile);
  if (QFile::exists(target)) return true;
  if (!QFile::copy(QStringLiteral(":/help.html"), target)) return false;
  // A file copied out of the resources is read-only; the shop may want to edit its copy.
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
  return true;
}

QUrl pageUrl(Page page) {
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
  ui::inform(QStringLiteral("无法打开网页浏览器，帮助页没有显示。\n请在浏览器中打开：%1")
                 .arg(QDir::toNativeSeparators(url.toLocalFile())),
             QStringLiteral("青禾云杉账本"), ui::Icon::Warning);
}

}  // namespace app
