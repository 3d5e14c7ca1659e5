// One file by what it is on disk: paths through links, "..", folders that are links and hard
// links name it; another file, or a name in other letters on a disk that tells letters apart,
// does not. Files not there yet are compared by their resolved folder and name.
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/samefile.h"
#include "support/test_support.h"

namespace {

class SameFileTest : public testing_support::AppFolderTest {};

TEST_F(SameFileTest, AFileIsKnownByWhatItIsNotByItsPath) {
  put("a.mdb", "a");
  put("other.mdb", "b");
  QDir(folder()).mkdir("sub");
  ASSERT_TRUE(QFile::link(file("a.mdb"), file("sub/link.xlsx")));
  ASSERT_TRUE(QFile::link(folder(), file("sub/up")));
  ASSERT_TRUE(QFile::link(file("gone.mdb"), file("sub/dangling.xlsx")));
  ASSERT_TRUE(QFile::link(file("sub/dangling.xlsx"), file("sub/twice.xlsx")));
  ASSERT_EQ(::link(QFile::encodeName(file("a.mdb")).constData(), QFile::encodeName(file("sub/hard.xlsx")).constData()), 0);
  const bool folds = platform::foldsCase(folder());
  struct Case {
    QString a, b;
    bool same;
  };
  const std::vector<Case> cases{
      {file("a.mdb"), file("a.mdb"), true},
      {file("a.mdb"), file("sub/../a.mdb"), true},
      {file("a.mdb"), file("sub/link.xlsx"), true},
      {file("a.mdb"), file("sub/hard.xlsx"), true},
      {file("a.mdb"), file("sub/up/a.mdb"), true},
      {file("gone.mdb"), file("sub/up/gone.mdb"), true},    // neither there yet
      {file("gone.mdb"), file("sub/dangling.xlsx"), true},  // a link to where it would be
      {file("gone.mdb"), file("sub/twice.xlsx"), true},
      {file("gone.mdb"), file("new/gone.mdb"), false},
      {file("a.mdb"), file("other.mdb"), false},
      {file("a.mdb"), file("sub/a.mdb"), false},
      {file("a.mdb"), file("A.MDB"), folds},
      {file("gone.mdb"), file("GONE.MDB"), folds},
      {file("a.mdb"), QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.a + " | " + c.b).toStdString());
    EXPECT_EQ(platform::sameFile(c.a, c.b), c.same);
    EXPECT_EQ(platform::sameFile(c.b, c.a), c.same);
  }
}

}  // namespace
