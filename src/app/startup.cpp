#include "app/startup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

#include "app/artwork.h"
#include "app/helppage.h"
#include "app/mainwindow.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"

namespace app {

void setUpLook() {
  QFont font(ui::mapFontFamily("宋体"));
  font.setPointSize(9);
  QApplication::setFont(font);
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(logoPicture(size));
  QApplication::setWindowIcon(icon);
}

QStringList prepareDataFiles() {
  QStringList problems;
  for (const char* file : {db::kMainDb, db::kSecondDb, db::kPreprintDb, db::kRecipientDb}) {
    try {
      db::Database::open(QString::fromUtf8(file));
    } catch (const std::exception& e) {
      problems << QStringLiteral("数据库文件 %1 无法打开或创建：%2")
                      .arg(QString::fromUtf8(file), QString::fromUtf8(e.what()));
    }
  }
  return problems;
}

void prepareApplication() {
  setUpLook();
  QStringList problems = prepareDataFiles();
  if (!installHelpPage()) problems << QStringLiteral("帮助页 %1 无法写入程序目录。").arg(kHelpFile);
  if (!problems.isEmpty()) ui::inform(problems.join('\n'), kCaption, ui::Icon::Warning);
}

}  // namespace app
