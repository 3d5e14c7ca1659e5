// 选择收件人公司名称: a caller of the tests' own shows the picker under a key, a company is
// clicked, and Confirm hands the name and the narrowed company list over, then unloads the picker.
#include "pickers/xzgsmc.h"

#include <QApplication>

#include "data/files.h"
#include "../lookup/lookup_fixture.h"
#include "platform/db/datasource.h"

using namespace lookup_testing;
using pickers::Xzgsmc;

namespace {

// A calling form as the courier and envelope forms would be: it keeps what it receives.
struct Caller : pickers::RecipientCaller {
  int received = 0;
  QString name;
  db::RecordSource companies;
  void receiveRecipient(const QString& n, const db::RecordSource& c) override {
    ++received;
    name = n;
    companies = c;
  }
};

class XzgsmcTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    recipients_ = db::Database::open(QString::fromLatin1(data::kRecipientDb));
    for (const char* name : {"XABC", "ABC", "ABC Trading", "天地快运"}) {
      recipients_->exec("insert into khb (gsmc, dzh, lxr) values (?, '路1号', '王五')", {QString(name)});
    }
  }
  void TearDown() override {
    recipients_.reset();
    LookupTest::TearDown();
  }
  // Shows the picker under `key`, runs `steps` on it, and returns whether it was still loaded
  // afterwards.
  bool pick(const QString& key, const std::function<void(Xzgsmc&)>& steps) {
    bool open = false;
    testing_support::whenShown<Xzgsmc>([&](Xzgsmc& p) {
      steps(p);
      open = ui::isLoaded<Xzgsmc>() && p.isVisible();
      if (open) p.unload();
    });
    Xzgsmc::pick(key, caller_);
    return open;
  }
  QStringList selected(const db::RecordSource& source) {
    db::DataSource companies(recipients_);
    companies.open(source);
    QStringList names;
    for (bool more = !companies.isEmpty(); more; companies.moveNext(), more = !companies.eof()) {
      names << companies.field("gsmc");
    }
    return names;
  }

  std::shared_ptr<db::Database> recipients_;
  Caller caller_;
};

TEST_F(XzgsmcTest, ConfirmSendsTheClickedCompanyAndUnloadsThePicker) {
  const bool open = pick("顺丰速运", [](Xzgsmc& p) {
    EXPECT_EQ(p.text("Label2"), "顺丰速运");
    EXPECT_EQ(p.text("Text1"), "XABC");  // the first row's name
    EXPECT_EQ(gridRows(p, "DataGrid1"), 4);
    clickRow(p, "DataGrid1", 1);
    EXPECT_EQ(p.text("Text1"), "ABC");
    // Tab goes name box, list, button: one press leaves the list.
    p.focus("Text1");
    QStringList visited{p.focusedName()};
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(p.focusWidget(), Qt::Key_Tab);
      visited << p.focusedName();
    }
    EXPECT_EQ(visited, QStringList({"Text1", "DataGrid1", "Command1", "Text1"}));
    click(p, "Command1");
  });
  EXPECT_FALSE(open);
  EXPECT_FALSE(ui::isLoaded<Xzgsmc>());
  EXPECT_EQ(caller_.received, 1);
  EXPECT_EQ(caller_.name, "ABC");
  EXPECT_EQ(selected(caller_.companies), QStringList({"ABC", "ABC Trading"}));  // not XABC
  EXPECT_TRUE(prompts_.messages().empty());
  // Loaded afresh: the first row again.
  pick("DDS", [](Xzgsmc& p) {
    EXPECT_EQ(p.text("Text1"), "XABC");
    click(p, "Command1");
  });
  EXPECT_EQ(caller_.name, "XABC");
  EXPECT_EQ(caller_.received, 2);
}

TEST_F(XzgsmcTest, ACaptionThatIsNoKeySendsNothingAndKeepsThePickerOpen) {
  for (const QString& key : {"Label2", "EMS", "Ems", "ems ", "ems国际2", ""}) {
    const bool open = pick(key, [](Xzgsmc& p) {
      clickRow(p, "DataGrid1", 2);
      click(p, "Command1");
      EXPECT_EQ(p.text("Text1"), "ABC Trading");
    });
    EXPECT_TRUE(open) << key.toStdString();
  }
  EXPECT_EQ(caller_.received, 0);
  // Every key of the list is one.
  EXPECT_EQ(pickers::recipientKeys().size(), 23);
  for (const QString& key : pickers::recipientKeys()) {
    EXPECT_FALSE(pick(key, [](Xzgsmc& p) { click(p, "Command1"); })) << key.toStdString();
  }
  EXPECT_EQ(caller_.received, 23);
}

TEST_F(XzgsmcTest, AnEmptyNameSelectsEveryNamedCompanyAndAnEmptyTableSendsAnEmptyName) {
  recipients_->exec("update khb set gsmc = '' where gsmc = 'XABC'");
  recipients_->exec("insert into khb (dzh) values ('无名')");
  pick("ems", [](Xzgsmc& p) { click(p, "Command1"); });
  EXPECT_EQ(caller_.name, "");
  EXPECT_EQ(selected(caller_.companies).size(), 4);  // not the row without a name
  recipients_->exec("delete from khb");
  pick("ems", [](Xzgsmc& p) {
    EXPECT_EQ(p.text("Text1"), "");
    click(p, "Command1");
  });
  EXPECT_EQ(caller_.received, 2);
  EXPECT_TRUE(prompts_.messages().empty());
}

}  // namespace

// Opening reads the company list once: the activation that follows the load shows the list the
// load has just read; a later activation reads it again.
TEST_F(XzgsmcTest, OpeningReadsTheListOnce) {
  testing_support::StatementTrace trace;
  const QString listing = "select max(rowid) from \"khb\"";
  int atOpening = -1;
  pick("ems", [&](Xzgsmc& p) {
    QApplication::processEvents();
    atOpening = int(trace.containing(listing).size());
    EXPECT_EQ(p.text("Text1"), "XABC");
  });
  EXPECT_EQ(atOpening, 1);
}
