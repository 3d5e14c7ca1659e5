#include <QDir>
#include <QFile>
#include <QString>
#include <cctype>
#include <ostream>
#include <string>

#include "platform/ini/inifile.h"
#include "support/power_cut.h"
#include "support/test_support.h"

namespace {

class IniFileTest : public testing_support::AppFolderTest {};

// A setting written is on the disk when the write returns: a power cut then keeps it, in a file
// made anew as in one replaced.
TEST_F(IniFileTest, AWrittenSettingIsOnTheDiskWhenTheWriteReturns) {
  put("old.ini", "[a]\nk=1\n");
  testing_support::PowerCut cut(folder());
  ASSERT_TRUE(ini::write("old.ini", "a", "k", "2"));
  ASSERT_TRUE(ini::write("new.ini", "a", "k", "3"));
  std::map<QString, QByteArray> onDisk = cut.cutAt(cut.now());
  EXPECT_EQ(onDisk["old.ini"], "[a]\nk=2\n");
  EXPECT_EQ(onDisk["new.ini"], "[a]\nk=3\n");
}

// A new file takes its name straight, where the name is free: no hidden name is ever given to
// it on the way, which a kill at that moment would leave holding a whole file that no record
// names. A file replaced is put in place as before.
TEST_F(IniFileTest, ANewFileTakesItsNameStraight) {
  put("old.ini", "[a]\nk=1\n");
  testing_support::PowerCut cut(folder());
  ASSERT_TRUE(ini::write("new.ini", "a", "k", "3"));
  ASSERT_TRUE(ini::write("old.ini", "a", "k", "2"));
  for (const QString& name : cut.names()) EXPECT_FALSE(name.startsWith(".new.ini")) << name.toStdString();
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList({"new.ini", "old.ini"}));
  EXPECT_EQ(contents("old.ini"), "[a]\nk=2\n");
}

struct ReadCase {
  const char* what;
  const char* content;
  const char* section;
  const char* key;
  const char* expected;  // "DEFAULT" when the caller's default must come back
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, ReadsWithPrivateProfileRules) {
  const ReadCase& c = GetParam();
  put("s.ini", QByteArray(c.content));
  EXPECT_EQ(ini::read("s.ini", QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                      QStringLiteral("DEFAULT")),
            QString::fromUtf8(c.expected))
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"section written MyApp, read Myapp", "[MyApp]\ngs4text35=570\n", "Myapp",
                 "gs4text35", "570"},
        ReadCase{"key case ignored", "[MyApp]\ngs4text35=570\n", "MYAPP", "GS4TEXT35", "570"},
        ReadCase{"missing key", "[MyApp]\ngs4text35=570\n", "MyApp", "gs4text39", "DEFAULT"},
        ReadCase{"missing section", "[Other]\ngs4text35=570\n", "MyApp", "gs4text35", "DEFAULT"},
        ReadCase{"key of another section", "[Other]\nk=1\n[MyApp]\nj=2\n", "MyApp", "k", "DEFAULT"},
        ReadCase{"key after another section", "[MyApp]\nj=2\n[Other]\nk=1\n[MyApp]\nk=3\n", "MyApp",
                 "k", "3"},
        ReadCase{"blanks around names and value", "  [ MyApp ]  \n\t key \t=  a  b \t\n", "MyApp",
                 "key", "a  b"},
        ReadCase{"empty value is not the default", "[MyApp]\nkey=\n", "MyApp", "key", ""},
        ReadCase{"comment line ignored", "[MyApp]\n;key=old\n  ; key=older\nkey=new\n", "MyApp",
                 "key", "new"},
        ReadCase{"only a comment", "[MyApp]\n;key=old\n", "MyApp", "key", "DEFAULT"},
        ReadCase{"semicolon inside a value kept", "[MyApp]\nkey=a;b\n", "MyApp", "key", "a;b"},
        ReadCase{"equals sign inside a value kept", "[MyApp]\nkey=a=b\n", "MyApp", "key", "a=b"},
        ReadCase{"first of two equal keys", "[MyApp]\nkey=1\nKEY=2\n", "MyApp", "key", "1"},
        ReadCase{"CRLF line ends", "[MyApp]\r\nkey=v\r\nnext=w\r\n", "MyApp", "key", "v"},
        ReadCase{"UTF-8 byte-order mark", "\xEF\xBB\xBF[MyApp]\nkey=v\n", "MyApp", "key", "v"},
        ReadCase{"line without equals sign", "[MyApp]\nkey\nkey2=x\n", "MyApp", "key", "DEFAULT"},
        ReadCase{"Chinese value", "[MyApp]\ngs4text41=青禾云杉账本 送货单\n", "MyApp", "gs4text41",
                 "青禾云杉账本 送货单"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(IniFileTest, MissingFileGivesTheDefault) {
  EXPECT_EQ(ini::read("none.ini", "MyApp", "gs4text35", "gs4text35"), "gs4text35");
}

TEST_F(IniFileTest, ValuesAreCutTo255BytesOfTheChineseCodePage) {
  const QString emoji = QString::fromUcs4(U"\U0001F600");  // four bytes in GB18030
  struct Case {
    QString stored;
    QString expected;
  } cases[] = {
      {QString(300, u'a'), QString(255, u'a')},
      {QString(255, u'a'), QString(255, u'a')},
      // A Chinese character is two bytes: 127 fit (254 bytes), the 128th would end at byte 256.
      {QString(200, u'账'), QString(127, u'账')},
      {QString(127, u'账'), QString(127, u'账')},
      // One byte, then two-byte characters: 1 + 127 × 2 = 255 exactly.
      {QStringLiteral("a") + QString(200, u'账'), QStringLiteral("a") + QString(127, u'账')},
      // A character outside GBK takes four bytes and is never split (its surrogates stay whole).
      {QString(126, u'账') + emoji, QString(126, u'账')},
      {QString(125, u'账') + emoji + QStringLiteral("b"), QString(125, u'账') + emoji + "b"},
      {QString(125, u'账') + emoji + QStringLiteral("bc"), QString(125, u'账') + emoji + "b"},
      // A character of the basic plane outside GBK takes four bytes too: 63 fit.
      {QString(100, u'\u0E01'), QString(63, u'\u0E01')},
  };
  for (const Case& c : cases) {
    put("long.ini", ("[MyApp]\nkey=" + c.stored + "\n").toUtf8());
    const QString got = ini::read("long.ini", "MyApp", "key", "");
    EXPECT_EQ(got.size(), c.expected.size());
    EXPECT_TRUE(got == c.expected);
  }
  // The default is cut the same way.
  EXPECT_EQ(ini::read("none.ini", "MyApp", "key", QString(130, u'备')), QString(127, u'备'));
}

TEST_F(IniFileTest, SeveralKeysAreWrittenAllOrNothing) {
  put("set.ini", "[MyApp]\ngs4text35=570\n; kept\n[Other]\nx=1\n");
  ASSERT_TRUE(ini::write("set.ini", "MyApp",
                         ini::Entries{{"gs4text110", "14"}, {"GS4TEXT35", "-285"}, {"gs4text36", "备注"}}));
  EXPECT_EQ(contents("set.ini"),
            QStringLiteral("[MyApp]\nGS4TEXT35=-285\n; kept\ngs4text110=14\ngs4text36=备注\n"
                           "[Other]\nx=1\n")
                .toUtf8());

  // One value that would not read back as written: nothing of the set is written.
  const QByteArray before = contents("set.ini");
  EXPECT_FALSE(ini::write("set.ini", "MyApp",
                          ini::Entries{{"gs4text110", "16"}, {"gs4text41", "两\n行"}, {"gs4text43", "x"}}));
  EXPECT_EQ(contents("set.ini"), before);
  EXPECT_FALSE(ini::write("set.ini", "MyApp", ini::Entries{{"gs4text110", "16"}, {"a=b", "x"}}));
  EXPECT_EQ(contents("set.ini"), before);
}

TEST_F(IniFileTest, FileThatIsNotUtf8IsReadAsGbk) {
  // "[MyApp]", "gs4text41=送货单 青禾" and a comment, written in the Chinese Windows code page.
  put("gbk.ini", QByteArray("; \xC7\xE0\xBA\xCC\r\n[MyApp]\r\n"
                            "gs4text41=\xCB\xCD\xBB\xF5\xB5\xA5 \xC7\xE0\xBA\xCC\r\n"
                            "gs4text35=570\r\n"));
  EXPECT_EQ(ini::read("gbk.ini", "Myapp", "gs4text41", ""), QStringLiteral("送货单 青禾"));
  EXPECT_EQ(ini::read("gbk.ini", "Myapp", "gs4text35", ""), "570");

  // Writing keeps what was there and turns the file into UTF-8.
  ASSERT_TRUE(ini::write("gbk.ini", "MyApp", "gs4text35", "114"));
  EXPECT_EQ(
      contents("gbk.ini"),
      QStringLiteral("; 青禾\r\n[MyApp]\r\ngs4text41=送货单 青禾\r\ngs4text35=114\r\n").toUtf8());
}

// A file written in the Chinese code page and later edited in UTF-8: each line in its own code.
TEST_F(IniFileTest, LinesOfUtf8AndGbkInOneFileAreEachReadInTheirOwnCode) {
  put("mixed.ini", QByteArray("[MyApp]\r\n"
                              "gs4text41=\xCB\xCD\xBB\xF5\xB5\xA5\r\n") +  // 送货单 in GBK
                       QStringLiteral("gs4text36=货物当面点清\r\n备注=青禾\r\n").toUtf8());
  EXPECT_EQ(ini::read("mixed.ini", "MyApp", "gs4text41", ""), QStringLiteral("送货单"));
  EXPECT_EQ(ini::read("mixed.ini", "MyApp", "gs4text36", ""), QStringLiteral("货物当面点清"));
  EXPECT_EQ(ini::read("mixed.ini", "MyApp", "备注", ""), QStringLiteral("青禾"));

  // A save of one key writes every line back as it reads.
  ASSERT_TRUE(ini::write("mixed.ini", "MyApp", "gs4text35", "114"));
  EXPECT_EQ(contents("mixed.ini"),
            QStringLiteral("[MyApp]\r\ngs4text41=送货单\r\ngs4text36=货物当面点清\r\n备注=青禾\r\n"
                           "gs4text35=114\r\n")
                .toUtf8());
}

TEST_F(IniFileTest, WriteCreatesFileAndSectionAndRoundTripsChinese) {
  ASSERT_TRUE(ini::write("new.ini", "MyApp", "gs4text36", "货物当面点清，过后概不负责"));
  ASSERT_TRUE(ini::write("new.ini", "MyApp", "gs4text35", "-285"));
  EXPECT_EQ(
      contents("new.ini"),
      QStringLiteral("[MyApp]\ngs4text36=货物当面点清，过后概不负责\ngs4text35=-285\n").toUtf8());
  EXPECT_EQ(ini::read("new.ini", "Myapp", "gs4text36", ""), "货物当面点清，过后概不负责");
  EXPECT_EQ(ini::read("new.ini", "Myapp", "gs4text35", ""), "-285");
  // Relative names live in the application folder; an absolute path is used as it is.
  EXPECT_EQ(ini::read(file("new.ini"), "MyApp", "gs4text35", ""), "-285");
}

TEST_F(IniFileTest, WriteChangesOnlyItsKeyAndKeepsEverythingElse) {
  put("keep.ini",
      "; settings\n"
      "[Other]\n"
      "gs4text35=1\n"
      "\n"
      "[MyApp]\n"
      "GS4TEXT35 = 570\n"
      "; a note\n"
      "gs4text39=0\n"
      "\n"
      "[Last]\n"
      "x=y\n");
  ASSERT_TRUE(ini::write("keep.ini", "myapp", "gs4text35", "28.5"));  // existing key, any case
  ASSERT_TRUE(ini::write("keep.ini", "MyApp", "gs4text110", "14"));   // new key, existing section
  ASSERT_TRUE(ini::write("keep.ini", "New", "k", "v"));               // new section
  EXPECT_EQ(contents("keep.ini"), QByteArray("; settings\n"
                                             "[Other]\n"
                                             "gs4text35=1\n"
                                             "\n"
                                             "[MyApp]\n"
                                             "gs4text35=28.5\n"
                                             "; a note\n"
                                             "gs4text39=0\n"
                                             "gs4text110=14\n"
                                             "\n"
                                             "[Last]\n"
                                             "x=y\n"
                                             "[New]\n"
                                             "k=v\n"));
  EXPECT_EQ(ini::read("keep.ini", "Other", "gs4text35", ""), "1");
}

TEST_F(IniFileTest, FailedWritesAreReportedAndLeaveTheFileAlone) {
  put("plain.txt", "not a folder");
  ASSERT_TRUE(QDir(folder()).mkdir("taken.ini"));  // a folder where the file should be
  EXPECT_FALSE(ini::write("taken.ini", "MyApp", "k", "v"));
  EXPECT_FALSE(ini::write("plain.txt/sub.ini", "MyApp", "k", "v"));
  EXPECT_FALSE(ini::write("missing/folder/x.ini", "MyApp", "k", "v"));

  put("s.ini", "[MyApp]\nk=old\n");
  // Values and names that would not read back as written.
  EXPECT_FALSE(ini::write("s.ini", "MyApp", "k", "line one\nother=injected"));
  EXPECT_FALSE(ini::write("s.ini", "MyApp", "a=b", "v"));
  EXPECT_FALSE(ini::write("s.ini", "My]App", "k", "v"));
  EXPECT_FALSE(ini::write("s.ini", "", "k", "v"));
  EXPECT_FALSE(ini::write("s.ini", "MyApp", " ", "v"));
  EXPECT_EQ(contents("s.ini"), QByteArray("[MyApp]\nk=old\n"));
}

}  // namespace
