#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include "app/helppage.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/appfolder.h"
#include "platform/ui/prompts.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

class StartupTest : public AppFolderTest {
 protected:
  ui::ScriptedPrompts prompts;
};

QByteArray shippedPage() {
  QFile f(":/help.html");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(StartupTest, CreatesTheFourDatabaseFilesAndTheHelpPage) {
  app::prepareApplication();
  for (const char* name : {"mqzosjk.mdb", "tjyxsjk.mdb", "wvfesjk.mdb", "bnuwsjk.mdb"}) {
    QFile db(file(name));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(db.read(16).startsWith("SQLite format 3")) << name;
  }
  // A second start finds them and changes nothing.
  const QDateTime written = QFileInfo(file("mqzosjk.mdb")).lastModified();
  EXPECT_TRUE(app::prepareDataFiles().isEmpty());
  EXPECT_EQ(QFileInfo(file("mqzosjk.mdb")).lastModified(), written);
  QFile page(file("help.html"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), shippedPage());
  EXPECT_TRUE(page.permissions() & QFileDevice::WriteOwner);
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(StartupTest, AFolderThatCannotHoldTheFilesIsReported) {
  QFile blocker(file("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  platform::setAppFolder(file("blocker/app"));  // below a plain file: nothing can be created
  EXPECT_EQ(app::prepareDataFiles().size(), 4);
  app::prepareApplication();
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "青禾云杉账本");
  EXPECT_EQ(prompts.asked[0].icon, ui::Icon::Warning);
  EXPECT_TRUE(prompts.asked[0].text.contains("mqzosjk.mdb"));
  EXPECT_TRUE(prompts.asked[0].text.contains("help.html"));
}

TEST_F(StartupTest, TheShopsOwnHelpPageIsKept) {
  QFile own(file("help.html"));
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("<html>our page</html>");
  own.close();
  EXPECT_TRUE(app::installHelpPage());
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  EXPECT_EQ(own.readAll(), "<html>our page</html>");
}

TEST_F(StartupTest, EveryPageIsASectionOfTheInstalledHelpFile) {
  const QByteArray html = shippedPage();
  QSet<QString> fragments;
  for (app::Page p :
       {app::Page::SidebarHelp, app::Page::MenuHelp, app::Page::HomePage, app::Page::Navigation}) {
    QUrl url = app::pageUrl(p);
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), file("help.html"));
    EXPECT_TRUE(html.contains(QString("id=\"%1\"").arg(url.fragment()).toUtf8()))
        << url.fragment().toStdString();
    fragments.insert(url.fragment());
  }
  EXPECT_EQ(fragments.size(), 4);
  // A page deleted while the program runs is put back when it is opened.
  ASSERT_FALSE(QFile::exists(file("help.html")));
  app::openPage(app::Page::HomePage);
  EXPECT_TRUE(QFile::exists(file("help.html")));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, app::pageUrl(app::Page::HomePage).toString());
}

}  // namespace
