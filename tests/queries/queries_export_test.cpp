// Where an export goes: never over one of the program's own files (its databases and their logs,
// its settings files, the journals, the program), by whatever path, link or hard link it is
// named, nothing written and the file named; and a name typed without a folder goes into the
// folder the save dialog shows, never silently into the application folder.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>

#include "data/own_files.h"
#include "platform/appfolder.h"
#include "platform/samefile.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "queries/export_to_excel.h"
#include "support/test_support.h"
#include "support/xlsx_sheet.h"

namespace queries_test {
namespace {

// A form with a path box and its "<<", as each query form has.
class ExportForm : public ui::Form {
 public:
  ExportForm() {
    build({{.name = "Text15", .kind = ui::Kind::TextBox, .width = 3000, .height = 300}});
  }
};

workbook::Sheet oneRow() {
  workbook::Sheet sheet;
  sheet.captions = {QStringLiteral("货号")};
  sheet.rowCount = 1;
  sheet.rows = [](qint64, int) { return std::vector<QStringList>{{QStringLiteral("A01")}}; };
  return sheet;
}

class ExportTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    // The program under test is a copy of the test's own: a failure must not replace the test.
    // Beside it the file the user starts, which runs it (platform/starter.h): the program's too.
    program_ = QDir(QFileInfo(folder()).path()).filePath(QStringLiteral("ledger-window"));
    starter_ = QDir(QFileInfo(folder()).path()).filePath(QStringLiteral("ledger"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program_));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), starter_));
    platform::setProgramFile(program_);
  }
  void TearDown() override {
    platform::setProgramFile(QString());
    AppFolderTest::TearDown();
  }
  bool exportTo(const QString& typed) {
    form_.setText(QStringLiteral("Text15"), typed);
    prompts_.clear();
    return queries::ExportToExcel(form_, QStringLiteral("Text15"), oneRow());
  }
  static QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
  }

  QString program_, starter_;
  ui::ScriptedPrompts prompts_;
  ExportForm form_;
};

// Each own file, there or not yet, named by its path, through a link in another folder, by a hard
// link there, and through a link to the application folder: refused, its bytes as they were,
// nothing made, the message naming the file and what it is.
TEST_F(ExportTest, TheProgramsOwnFilesAreNeverWrittenOver) {
  QTemporaryDir elsewhere;
  const QString links = elsewhere.path();
  ASSERT_TRUE(QFile::link(folder(), QDir(links).filePath("app")));
  struct Way {
    const char* what;
    bool there;
    bool program;  // a way to name the program too (the program's own name takes ".xlsx")
    std::function<QString(const QString& own)> name;  // the path typed for the own file
  };
  int n = 0;
  const std::vector<Way> ways{
      {"its path", true, false, [](const QString& own) { return own; }},
      {"its path, not there yet", false, false, [](const QString& own) { return own; }},
      {"a link to it", true, true,
       [&](const QString& own) {
         const QString link = QDir(links).filePath(QString("link%1.xlsx").arg(++n));
         return QFile::link(own, link) ? link : QString();
       }},
      {"a link to it, not there yet", false, false,
       [&](const QString& own) {
         const QString link = QDir(links).filePath(QString("link%1.xlsx").arg(++n));
         return QFile::link(own, link) ? link : QString();
       }},
      {"a hard link to it", true, true,
       [&](const QString& own) {
         const QString link = QDir(links).filePath(QString("hard%1.xlsx").arg(++n));
         return ::link(QFile::encodeName(own).constData(), QFile::encodeName(link).constData()) == 0 ? link
                                                                                                  : QString();
       }},
      {"the application folder through a link", true, false,
       [&](const QString& own) { return QDir(links).filePath("app/" + QFileInfo(own).fileName()); }},
  };
  for (const data::OwnFile& own : data::ownFiles()) {
    for (const Way& way : ways) {
      if (own.kind == data::OwnFile::Kind::Program && !way.program) continue;
      SCOPED_TRACE(own.path.toStdString() + " by " + way.what);
      const QByteArray held = own.kind == data::OwnFile::Kind::Program ? bytes(own.path) : own.path.toUtf8();
      if (own.kind != data::OwnFile::Kind::Program) {
        QFile::remove(own.path);
        if (way.there) {
          QFile f(own.path);
          ASSERT_TRUE(f.open(QIODevice::WriteOnly));
          f.write(held);
        }
      }
      const QString typed = way.name(own.path);
      ASSERT_FALSE(typed.isEmpty());
      const QStringList before = QDir(links).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
      EXPECT_FALSE(exportTo(typed));
      ASSERT_EQ(prompts_.messages().size(), 1u);
      const QString told = prompts_.messages()[0];
      EXPECT_TRUE(told.startsWith("数据没有导出：" + QDir::toNativeSeparators(typed) + " ")) << told.toStdString();
      EXPECT_TRUE(told.contains(QFileInfo(own.path).fileName())) << told.toStdString();
      EXPECT_TRUE(told.endsWith("没有写任何文件，请换一个文件名。")) << told.toStdString();
      EXPECT_EQ(form_.text("Text15"), typed);
      EXPECT_EQ(QFileInfo::exists(own.path), way.there);
      if (way.there) {
        EXPECT_EQ(bytes(own.path), held);
      }
      EXPECT_EQ(QDir(links).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
      EXPECT_FALSE(QFileInfo::exists(own.path + ".xlsx"));
    }
  }
  // What it is, in the message.
  for (const auto& [name, what] : std::vector<std::pair<QString, QString>>{
           {"mqzosjk.mdb", " 是本店正在使用的数据库文件，"},
           {"wvfesjk.mdb-wal", " 是本店数据库 wvfesjk.mdb 的日志文件，"},
           {"tjyx8.ini", " 是本程序的设置文件，"},
           {"sjbf.pending", " 是本程序记录未做完的工作的文件，"}}) {
    exportTo(file(name));
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据没有导出：" + QDir::toNativeSeparators(file(name)) + what +
                                                        "导出的数据不能写在它上面。没有写任何文件，请换一个文件名。"});
  }
  for (const QString& own : {program_, starter_}) {
    const QString link = QDir(links).filePath(QFileInfo(own).fileName() + ".xlsx");
    ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(link).constData()), 0);
    exportTo(link);
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据没有导出：" + QDir::toNativeSeparators(link) +
                                                        " 就是本程序自身 " + QDir::toNativeSeparators(own) +
                                                        "，导出的数据不能写在它上面。没有写任何文件，请换一个文件名。"});
  }
}

// Everything else the program keeps in its folder, of fixed name or of its own naming: the lock
// that keeps a second copy out, the help page (perhaps edited by the shop), the prints in prints/
// (and a new name there), a restore's dated copies, a journal set aside, a hidden copy of a write
// to an own file, by its path and by a hard link elsewhere: refused, its bytes as they were,
// nothing made, the message naming the file and what it is.
TEST_F(ExportTest, EveryFileTheProgramKeepsInItsFolderIsRefused) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QDir(folder()).mkdir("prints"));
  const QString prints = QDir::toNativeSeparators(file("prints"));
  struct Case {
    QString name;  // in the application folder
    bool there;
    QString what;  // after " 是"
  };
  const std::vector<Case> cases{
      {"running.lock", true, "本程序防止同时运行两份的锁文件"},
      {"help.html", true, "本程序的帮助页"},
      {"prints/20261214-093000-送货单.pdf", true, "本程序保存打印文件的文件夹 " + prints + " 中的文件"},
      {"prints/new.xlsx", false, "本程序保存打印文件的文件夹 " + prints + " 中的文件"},
      {"mqzosjk-20261212-170501.mdb", true, "数据恢复时留下的原数据副本"},
      {"wvfesjk-20261212-170501-2.mdb", false, "数据恢复时留下的原数据副本"},
      {"sjbf.pending.refused-20261213-060102", true, "本程序记录未做完的工作的文件"},
      {"dysj.pending.bad", true, "本程序记录未做完的工作的文件"},
      {".mqzosjk.mdb.Ab12Cd.part", true, "本程序写 mqzosjk.mdb 时用的临时文件"},
      {".tjyx8.ini.zz9911", false, "本程序写 tjyx8.ini 时用的临时文件"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString own = file(c.name);
    if (c.there) put(c.name, c.name.toUtf8());
    const QStringList before = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const QStringList printsBefore = QDir(file("prints")).entryList(QDir::AllEntries | QDir::Hidden);
    QStringList typed{own};
    const QString hard = QDir(elsewhere.path()).filePath(QString("hard%1.xlsx").arg(++n));
    if (c.there) {
      ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(hard).constData()), 0);
      typed << hard;
    }
    for (const QString& path : typed) {
      EXPECT_FALSE(exportTo(path));
      const QString shown = QDir::toNativeSeparators(path);
      const QString is = path == own ? " 是" + c.what : " 就是" + c.what + " " + QDir::toNativeSeparators(own);
      EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据没有导出：" + shown + is +
                                                          "，导出的数据不能写在它上面。没有写任何文件，请换一个文件名。"});
      if (c.there) {
        EXPECT_EQ(contents(c.name), c.name.toUtf8());
      }
      EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
      EXPECT_EQ(QDir(file("prints")).entryList(QDir::AllEntries | QDir::Hidden), printsBefore);
    }
  }
  // The folder prints itself.
  EXPECT_FALSE(exportTo(file("prints") + "/"));
  EXPECT_EQ(QDir(file("prints")).entryList(QDir::Files).size(), 1);
}

// A file beside the own ones, or one whose name differs from one of them only in its letters on
// a disk that tells them apart, is written.
TEST_F(ExportTest, FilesBesideTheOwnOnesAreWritten) {
  put("mqzosjk.mdb", "the shop");
  for (const QString name : {"mqzosjk.xlsx", "MQZOSJK.MDB", "tjyx8.ini.xlsx"}) {
    SCOPED_TRACE(name.toStdString());
    if (name == "MQZOSJK.MDB" && platform::foldsCase(folder())) continue;  // one name there
    EXPECT_TRUE(exportTo(file(name)));
    const auto sheet = testing_support::readXlsxSheet(file(name));
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[1].value(0), "A01");
  }
  EXPECT_EQ(contents("mqzosjk.mdb"), "the shop");
}

// A link where the export would go is refused, as the backup refuses one: neither the link nor
// the file it names is written, and the message says why (never "数据成功导出").
TEST_F(ExportTest, AnExportOntoALinkIsRefused) {
  QTemporaryDir elsewhere;
  const QString named = QDir(elsewhere.path()).filePath("report.xlsx");
  QFile old(named);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the old report");
  old.close();
  ASSERT_TRUE(QFile::link(named, file("report.xlsx")));
  ASSERT_TRUE(QFile::link(QDir(elsewhere.path()).filePath("none.xlsx"), file("none.xlsx")));
  for (const QString link : {"report.xlsx", "none.xlsx"}) {
    SCOPED_TRACE(link.toStdString());
    EXPECT_FALSE(exportTo(file(link)));
    EXPECT_EQ(prompts_.lastMessage().text,
              "数据没有导出：“" + QDir::toNativeSeparators(file(link)) + "”是一个链接，不能覆盖。请直接给出它指向的文件，或换一个文件名。");
    EXPECT_TRUE(QFileInfo(file(link)).isSymLink());
  }
  EXPECT_EQ(bytes(named), "the old report");
  EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere.path()).filePath("none.xlsx")));
}

// A name typed without a folder is a file of the folder the save dialog shows: the working
// folder before any choice, then the folder of the file last chosen; never the application
// folder, unless the dialog shows it.
TEST_F(ExportTest, ANameTypedWithoutAFolderGoesWhereTheDialogShows) {
  QTemporaryDir working, chosen;
  const QString started = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  ui::setDialogFolder(QString());
  EXPECT_TRUE(exportTo("a"));
  EXPECT_EQ(prompts_.messages(),
            std::vector<QString>{"数据成功导出\n已保存为文件：\n" + QDir(working.path()).filePath("a.xlsx")});
  EXPECT_EQ(form_.text("Text15"), "a.xlsx");
  prompts_.file(QDir(chosen.path()).filePath("x.xlsx"));
  queries::chooseSaveLocation(form_, "Text15");
  for (const QString typed : {"b", "sub/../c.xlsx"}) {
    EXPECT_TRUE(exportTo(typed));
    EXPECT_TRUE(QFileInfo::exists(QDir(chosen.path()).filePath(QFileInfo(form_.text("Text15")).fileName())));
  }
  // "~" is the home folder, as in the dialog.
  EXPECT_EQ(ui::typedPath("~/a.xlsx"), QDir::homePath() + "/a.xlsx");
  // The shop's own files by a bare name in the application folder, shown by the dialog: refused.
  put("mqzosjk.mdb", "the shop");
  ui::setDialogFolder(folder());
  EXPECT_FALSE(exportTo("mqzosjk.mdb"));
  EXPECT_EQ(contents("mqzosjk.mdb"), "the shop");
  ASSERT_TRUE(QDir::setCurrent(started));
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"mqzosjk.mdb"});
}

}  // namespace
}  // namespace queries_test
