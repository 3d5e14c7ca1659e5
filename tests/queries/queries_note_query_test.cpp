// The stock-in and stock-out queries over a small prepared fixture: opening, filters and totals,
// the not-found question, the customer search, both pickers, the report and the export read back,
// and empty tables.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>

#include "app/mainwindow.h"
#include "notes/note_test_support.h"
#include "pickers/pmggxz.h"
#include "queries/ckcx.h"
#include "queries/rkcx.h"
#include "support/xlsx_sheet.h"

namespace {

using note_testing::click;
using queries::Ckcx;
using queries::NoteQueryForm;
using queries::Rkcx;
using testing_support::whenShown;

class NoteQueryTest : public note_testing::NoteFormTest {
 protected:
  void SetUp() override {
    NoteFormTest::SetUp();
    db_->exec("delete from ckb");
    struct Line {
      const char *shdhm, *khmc, *rq, *pm, *gg, *je, *bz, *fkfs;
    };
    const Line in[] = {
        {"R1", "星河五金", "2026-03-01", "螺丝", "M6", "0.1", "", ""},
        {"R2", "星河五金", "2026-03-15", "螺母", "M6", "0.2", "", ""},
        {"R3", "青禾电器", "2026-03-31", "螺丝", "M8", "0.3", "", ""},
        {"R4", "青禾电器", "2026-04-01", "垫片", "Φ8", "12.5元", "", ""},
        {"R5", "50%折扣_店", "2026-03-10", "扳手", "12寸", "abc", "", ""},
        {"R6", "O'Brien五金", "2026-03-10", "钳子", "8寸", "7", "", ""},
    };
    for (const Line& l : in) addLine("rkb", l.shdhm, l.khmc, l.rq, l.pm, l.gg, l.je, "入库", l.bz, l.fkfs);
    const Line out[] = {
        {"C1", "星河五金", "2026-03-01", "螺丝", "M6", "10", "常用", "现付"},
        {"C2", "星河五金", "2026-03-02", "螺母", "M8", "2.5", "", "月结"},
        {"C3", "青禾电器", "2026-03-03", "垫片", "Φ8", "abc", "薄", "fkfs"},
        {"C4", "青禾电器", "2026-05-01", "扳手", "12寸", "5", "", "现付"},
    };
    for (const Line& l : out) addLine("ckb", l.shdhm, l.khmc, l.rq, l.pm, l.gg, l.je, "已打印", l.bz, l.fkfs);
    // A line whose columns hold no value at all, as old files may have.
    db_->exec("insert into ckb (shdhm) values ('N1')");
    db_->exec("insert into pmgg (pmggbh, hh, pm, gg, dw, dj, pmzjm) "
              "values ('1', 'P9', '螺丝', 'M6', '个', '0.5', 'LS')");
  }
  void addLine(const char* table, const char* shdhm, const char* khmc, const char* rq,
               const char* pm, const char* gg, const char* je, const char* state, const char* bz,
               const char* fkfs) {
    db_->exec(QString("insert into %1 (shdhm, khmc, rq, hh, pm, gg, dw, sl, dj, je, bz, shr, "
                      "shdzt, fkfs) values (?, ?, ?, 'A01', ?, ?, '个', '1', '1', ?, ?, '张三', ?, ?)")
                  .arg(table),
              {shdhm, QString::fromUtf8(khmc), rq, QString::fromUtf8(pm), QString::fromUtf8(gg),
               QString::fromUtf8(je), QString::fromUtf8(bz), QString::fromUtf8(state),
               QString::fromUtf8(fkfs)});
  }
  NoteQueryForm& open(const QString& name) {
    if (name == "rkcx") return shown<Rkcx>();
    return shown<Ckcx>();
  }
  // The values of a column of the result grid, top to bottom.
  static QStringList gridColumn(NoteQueryForm& f, int column) {
    auto* model = f.ctl<QTableView>("DataGrid1")->model();
    while (model->canFetchMore({})) model->fetchMore({});
    QStringList values;
    for (int r = 0; r < model->rowCount(); ++r) values << model->index(r, column).data().toString();
    return values;
  }
  static void setFilters(NoteQueryForm& f, const std::vector<std::pair<QString, QString>>& boxes,
                         const QString& from, const QString& to) {
    for (const auto& [box, column] : f.kind().filters) f.setText(box, QString());
    for (const auto& [box, text] : boxes) f.setText(box, text);
    f.setText("DTPicker1", from);
    f.setText("DTPicker2", to);
  }
};

TEST_F(NoteQueryTest, OpeningShowsTheFirstCustomerTodayTheFolderAndEveryLine) {
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  for (const QString name : {"rkcx", "ckcx"}) {
    SCOPED_TRACE(name.toStdString());
    NoteQueryForm& f = open(name);
    EXPECT_EQ(f.text("Text7"), "星河五金");
    EXPECT_EQ(f.text("Text2"), "");
    EXPECT_EQ(f.text("DTPicker1"), today);
    EXPECT_EQ(f.text("DTPicker2"), today);
    EXPECT_EQ(f.text("Text15"), folder());
    EXPECT_EQ(f.text("Text13"), "");
    EXPECT_EQ(gridColumn(f, 0).size(), name == "rkcx" ? 6 : 5);
    EXPECT_EQ(f.text("Text4"), name == "rkcx" ? "R1" : "C1");
    EXPECT_EQ(f.text("Text12"), name == "rkcx" ? "0.1" : "10");
    // A query at once: that customer's lines of today, of which there are none.
    prompts_.answer(ui::Answer::No);
    click(f, "Command1");
    EXPECT_EQ(prompts_.lastMessage().text, "没有查询到您所要求的记录，是否重新查询？");
    f.unload();
  }
  EXPECT_EQ(Rkcx::kind().caption, "入库单查询与统计");
  EXPECT_EQ(ui::form<Ckcx>().windowTitle(), "出库查询");
}

struct FilterCase {
  const char* form;
  std::vector<std::pair<QString, QString>> boxes;
  const char *from, *to;
  QStringList found;
  const char* total;
};

TEST_F(NoteQueryTest, FiltersFindWhatTheUserMeansAndTheTotalIsTheirSum) {
  const FilterCase cases[] = {
      {"rkcx", {}, "2026-03-01", "2026-03-31", {"R1", "R2", "R3", "R5", "R6"}, "7.6"},
      {"rkcx", {{"Text7", "  星河  "}}, "2026-03-01", "2026-03-31", {"R1", "R2"}, "0.3"},
      {"rkcx", {{"Text2", "螺"}}, "2026-01-01", "2026-03-31", {"R1", "R2", "R3"}, "0.6"},
      {"rkcx", {{"Text7", "青禾"}, {"Text2", "螺丝"}}, "2026-03-01", "2026-04-30", {"R3"}, "0.3"},
      {"rkcx", {}, "2026-03-31", "2026-04-01", {"R3", "R4"}, "12.8"},
      {"rkcx", {}, "2026-03-15", "2026-03-15", {"R2"}, "0.2"},
      // % and _ are wildcards as typed; a quote is a quote.
      {"rkcx", {{"Text7", "50%店"}}, "2026-01-01", "2026-12-31", {"R5"}, "0"},
      {"rkcx", {{"Text7", "折__店"}}, "2026-01-01", "2026-12-31", {"R5"}, "0"},
      {"rkcx", {{"Text7", "O'B"}}, "2026-01-01", "2026-12-31", {"R6"}, "7"},
      {"ckcx", {}, "2026-03-01", "2026-03-31", {"C1", "C2", "C3"}, "12.5"},
      {"ckcx", {{"Text14", "M"}}, "2026-01-01", "2026-12-31", {"C1", "C2"}, "12.5"},
      {"ckcx", {{"Text16", "薄"}}, "2026-01-01", "2026-12-31", {"C3"}, "0"},
      {"ckcx", {{"Text17", "现付"}}, "2026-01-01", "2026-12-31", {"C1", "C4"}, "15"},
      {"ckcx", {{"Text17", "fk"}}, "2026-01-01", "2026-12-31", {"C3"}, "0"},
      {"ckcx", {{"Text7", "青禾"}, {"Text2", "扳"}}, "2026-05-01", "2026-05-01", {"C4"}, "5"},
  };
  for (const FilterCase& c : cases) {
    NoteQueryForm& f = open(c.form);
    setFilters(f, c.boxes, c.from, c.to);
    SCOPED_TRACE(f.queryFromBoxes().sql().toStdString() + " " +
                 QVariant(f.queryFromBoxes().params()).toStringList().join(",").toStdString());
    prompts_.clear();
    click(f, "Command1");
    EXPECT_EQ(gridColumn(f, 0), c.found);
    EXPECT_EQ(f.text("Text13"), c.total);
    ASSERT_EQ(prompts_.messages(), std::vector<QString>{"查询结束，按确定后退出"});
    EXPECT_EQ(prompts_.lastMessage().title, "提示");
    // After a query the company box shows the customer current in the customer grid again, the
    // hidden boxes the last line found, and the first line is current.
    EXPECT_EQ(f.text("Text7"), "星河五金");
    EXPECT_EQ(f.text("Text4"), c.found.last());
    EXPECT_EQ(f.result()->field("shdhm"), c.found.first());
  }
  // Every value is bound; no typed text reaches the statement.
  NoteQueryForm& f = open("ckcx");
  setFilters(f, {{"Text7", "x'; drop table ckb; --"}}, "2026-01-01", "2026-12-31");
  EXPECT_FALSE(f.queryFromBoxes().sql().contains("drop"));
}

TEST_F(NoteQueryTest, NothingFoundListsEverythingAgainAndEitherAnswerLeavesNoTotal) {
  for (const QString name : {"rkcx", "ckcx"}) {
    SCOPED_TRACE(name.toStdString());
    NoteQueryForm& f = open(name);
    const int all = gridColumn(f, 0).size();
    f.setText("Text1", "qh");
    setFilters(f, {{"Text7", "无此客户"}}, "2026-01-01", "2026-12-31");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command1");
    EXPECT_EQ(f.text("Text1"), "");
    EXPECT_EQ(f.focusedName(), "Text1");
    EXPECT_EQ(f.text("Text7"), "无此客户");  // the typed text stays
    EXPECT_EQ(gridColumn(f, 0).size(), all);
    EXPECT_EQ(f.text("Text13"), "");

    prompts_.answer(ui::Answer::No);
    click(f, "Command1");
    EXPECT_EQ(f.focusedName(), "Command1");
    EXPECT_EQ(f.text("Text7"), "星河五金");
    EXPECT_EQ(gridColumn(f, 0).size(), all);
    EXPECT_EQ(f.text("Text13"), "");
    f.unload();
  }
}

TEST_F(NoteQueryTest, InitialsSearchFillsTheCompanyFilterAndTheRefreshesKeepTheirBoxes) {
  NoteQueryForm& f = open("rkcx");
  click(f, "Command2");  // empty box
  EXPECT_EQ(prompts_.lastMessage().text, "请输入公司名称的简码，如青禾软件输入qhrj");
  EXPECT_EQ(f.focusedName(), "Text1");
  f.setText("Text1", " qhdq ");
  click(f, "Command2");
  EXPECT_EQ(f.text("Text7"), "青禾电器");
  EXPECT_EQ(f.customers()->recordCount(), 1);
  f.setText("Text1", "zzz");
  prompts_.answer(ui::Answer::No);
  click(f, "Command2");
  EXPECT_EQ(f.focusedName(), "Command1");
  EXPECT_EQ(f.text("Text7"), "星河五金");
  EXPECT_EQ(f.customers()->recordCount(), 3);
  // A click in the customer grid makes that customer the company filter.
  auto* grid = f.ctl<QTableView>("DataGrid2");
  emit grid->clicked(grid->model()->index(2, 0));
  EXPECT_EQ(f.text("Text7"), "青山建材");
  // 刷新(&R): the whole list, the first customer; the initials box keeps its text.
  f.setText("Text1", "qs");
  click(f, "Command5");
  EXPECT_EQ(f.text("Text7"), "星河五金");
  EXPECT_EQ(f.text("Text1"), "qs");
  // 刷新(&S) after a query: every line again, the query's total kept.
  setFilters(f, {{"Text2", "螺丝"}}, "2026-01-01", "2026-12-31");
  click(f, "Command1");
  ASSERT_EQ(f.text("Text13"), "0.4");
  click(f, "Command8");
  EXPECT_EQ(gridColumn(f, 0).size(), 6);
  EXPECT_EQ(f.text("Text13"), "0.4");
}

TEST_F(NoteQueryTest, ThePickersFillTheProductFilterAndTheChosenDatesAndPathSurvive) {
  struct Case {
    const char* form;
    std::function<void(NoteQueryForm&)> pick;
    const char* focus;
  };
  const Case cases[] = {
      {"rkcx",
       [](NoteQueryForm& f) { note_testing::pickInto<pickers::Pmggxz>(f, "Command3", "P9"); }, ""},
      {"ckcx", [](NoteQueryForm& f) { note_testing::pickInto(f, "Command3", "B7"); }, "Command1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    NoteQueryForm& f = open(c.form);
    f.setText("DTPicker1", "2026-03-01");
    f.setText("DTPicker2", "2026-03-31");
    f.setText("Text15", folder() + "/march.xlsx");
    f.setText("Text7", "青禾");
    f.focus("Text2");
    c.pick(f);
    testing_support::settle();
    EXPECT_EQ(f.text("Text2"), c.form == QString("rkcx") ? "螺丝" : "垫片");
    if (*c.focus) {
      EXPECT_EQ(f.focusedName(), c.focus);
    }
    EXPECT_EQ(f.text("DTPicker1"), "2026-03-01");
    EXPECT_EQ(f.text("DTPicker2"), "2026-03-31");
    EXPECT_EQ(f.text("Text15"), folder() + "/march.xlsx");
    EXPECT_EQ(f.text("Text7"), "青禾");
    f.unload();
  }
}

TEST_F(NoteQueryTest, TheReportPrintsTheResultWithTheTotalOfItsOwnRows) {
  NoteQueryForm& f = open("rkcx");
  setFilters(f, {{"Text2", "螺"}}, "2026-03-01", "2026-03-31");
  click(f, "Command1");
  ASSERT_EQ(f.text("Text13"), "0.6");
  f.setText("Text7", "青禾电器");
  prompts_.clear();
  click(f, "Command16");
  auto texts = printedTexts();
  EXPECT_EQ(texts.at(2), "青禾电器");
  EXPECT_EQ(texts.at(4), "2026-03-01");
  EXPECT_EQ(texts.at(6), "2026-03-31");
  EXPECT_EQ(texts.back(), "0.6");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"打印结束，按确定后退出"});
  // The heading took the typed name; afterwards the company box shows the current customer and
  // the hidden boxes the last line printed, with the first line current.
  EXPECT_EQ(f.text("Text7"), "星河五金");
  EXPECT_EQ(f.text("Text4"), "R3");
  EXPECT_EQ(f.result()->field("shdhm"), "R1");
  // After 刷新(&S) the box still shows the query's total; the report totals what it prints.
  click(f, "Command8");
  click(f, "Command16");
  EXPECT_EQ(f.text("Text13"), "0.6");
  EXPECT_EQ(printedTexts().back(), "20.1");
  // The stock-out query prints the same report; its NULL line prints as empty cells.
  NoteQueryForm& out = open("ckcx");
  click(out, "Command16");
  texts = printedTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "N1"), texts.end());
  EXPECT_EQ(texts.back(), "17.5");
}

TEST_F(NoteQueryTest, ExportWritesTheGridToAWorkbookAndSaysWhyWhenItCannot) {
  NoteQueryForm& f = open("ckcx");
  // Cancel in the save dialog changes nothing; a name without suffix gets ".xlsx".
  click(f, "Command6");
  EXPECT_EQ(f.text("Text15"), folder());
  ASSERT_EQ(prompts_.asked.back().kind, ui::ScriptedPrompts::Asked::SaveFile);
  EXPECT_TRUE(prompts_.asked.back().title.contains("*.xlsx"));
  // The path still names the folder: the save fails and says why, and writes nothing.
  prompts_.clear();
  click(f, "Command7");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].contains("文件夹")) << prompts_.messages()[0].toStdString();
  EXPECT_FALSE(prompts_.messages()[0].startsWith("数据成功导出"));

  prompts_.file(folder() + "/out");
  click(f, "Command6");
  EXPECT_EQ(f.text("Text15"), folder() + "/out.xlsx");
  setFilters(f, {{"Text7", "星河"}}, "2026-03-01", "2026-03-31");
  click(f, "Command1");
  prompts_.clear();
  click(f, "Command7");
  // The message names the file written, in full.
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据成功导出\n已保存为文件：\n" + folder() + "/out.xlsx"});
  EXPECT_EQ(prompts_.lastMessage().title, "提示窗口");
  const auto sheet = testing_support::readXlsxSheet(folder() + "/out.xlsx");
  ASSERT_EQ(sheet.size(), 3u);
  EXPECT_EQ(sheet[0], (QStringList{"单号", "客户名称", "日期", "货号", "品名", "规格", "单位",
                                   "数量", "单价", "金额", "备注", "送货人", "付款方式"}));
  EXPECT_EQ(sheet[1], (QStringList{"C1", "星河五金", "2026-03-01", "A01", "螺丝", "M6", "个", "1",
                                   "1", "10", "常用", "张三", "现付"}));
  EXPECT_EQ(sheet[2].value(9), "2.5");
  EXPECT_EQ(sheet[2].value(10), "");
  // 数量, 单价 and 金额 are numbers a spreadsheet can sum; every other cell, an item number
  // such as "A01" or a date included, is the text shown.
  const auto kinds = testing_support::readXlsxSheet(folder() + "/out.xlsx", true);
  EXPECT_EQ(kinds[0], QStringList(13, "s"));
  EXPECT_EQ(kinds[1], (QStringList{"s", "s", "s", "s", "s", "s", "s", "n", "n", "n", "s", "s", "s"}));
  // The stock-in query's twelve columns, the empty path box refused.
  NoteQueryForm& in = open("rkcx");
  in.setText("Text15", "");
  prompts_.clear();
  click(in, "Command7");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请选择保存位置"});
  EXPECT_EQ(in.focusedName(), "Text15");
  in.setText("Text15", "   ");  // blanks name no file either
  prompts_.clear();
  click(in, "Command7");
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请选择保存位置"});
  EXPECT_FALSE(QFileInfo::exists(folder() + "/   "));
  // Nor does a name of blanks the save dialog returns, with or without its suffix.
  for (const QString& chosen : {folder() + "/   ", folder() + "/  .xlsx"}) {
    prompts_.file(chosen);
    click(in, "Command6");
    prompts_.clear();
    click(in, "Command7");
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"请选择保存位置"}) << chosen.toStdString();
    EXPECT_EQ(in.focusedName(), "Text15");
  }
  EXPECT_FALSE(QFileInfo::exists(folder() + "/   .xlsx"));
  EXPECT_FALSE(QFileInfo::exists(folder() + "/  .xlsx"));
  in.setText("Text15", "in");  // relative: inside the application folder; ".xlsx" added
  prompts_.clear();
  click(in, "Command7");
  EXPECT_EQ(in.text("Text15"), "in.xlsx");
  // The message says where the file went, and under which name.
  EXPECT_EQ(prompts_.messages(), std::vector<QString>{"数据成功导出\n已保存为文件：\n" + folder() + "/in.xlsx"});
  const auto all = testing_support::readXlsxSheet(folder() + "/in.xlsx");
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[0].last(), "入库单状态");
  EXPECT_EQ(all[5].value(0), "R5");
  EXPECT_EQ(all[5].value(9), "abc");
  EXPECT_EQ(all[4].value(9), "12.5元");
  // A cell that does not read wholly as a number stays its text.
  const auto inKinds = testing_support::readXlsxSheet(folder() + "/in.xlsx", true);
  EXPECT_EQ(inKinds[5].value(9), "s");
  EXPECT_EQ(inKinds[4].value(9), "s");
}

TEST_F(NoteQueryTest, AResultLargerThanAWorkbookHoldsIsRefusedBeforeAnythingIsWritten) {
  // 1,048,576 lines: one more than fit below the caption row.
  db_->exec("insert into rkb (shdhm, rq) with recursive n(k) as (select 7 union all "
            "select k + 1 from n where k < 1048576) select k, '2026-01-01' from n");
  NoteQueryForm& f = open("rkcx");
  f.setText("Text15", "big.xlsx");
  prompts_.clear();
  click(f, "Command7");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.messages()[0].contains("1048575")) << prompts_.messages()[0].toStdString();
  EXPECT_EQ(prompts_.lastMessage().icon, ui::Icon::Warning);
  QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.filter("big").isEmpty()) << left.join(",").toStdString();
}

TEST_F(NoteQueryTest, EmptyTablesNeverCrash) {
  for (const char* table : {"khb", "rkb", "ckb"}) db_->exec(QString("delete from %1").arg(table));
  for (const QString name : {"rkcx", "ckcx"}) {
    SCOPED_TRACE(name.toStdString());
    NoteQueryForm& f = open(name);
    EXPECT_EQ(f.text("Text7"), "");
    EXPECT_EQ(f.text("Text4"), "");
    prompts_.clear();
    prompts_.answer(ui::Answer::No);
    click(f, "Command1");
    EXPECT_EQ(prompts_.messages(), std::vector<QString>{"没有查询到您所要求的记录，是否重新查询？"});
    f.setText("Text1", "a");
    prompts_.answer(ui::Answer::No);
    click(f, "Command2");
    click(f, "Command5");
    click(f, "Command8");
    prompts_.clear();
    click(f, "Command16");  // the heading only, no message
    EXPECT_EQ(printedTexts().size(), 7u);
    f.setText("Text15", "empty.xlsx");
    click(f, "Command7");  // nothing written, nothing said
    EXPECT_TRUE(prompts_.messages().empty());
    EXPECT_FALSE(QFile::exists(file("empty.xlsx")));
    f.unload();
  }
}

TEST_F(NoteQueryTest, TheMainWindowOpensTheStockInQueryBesideAndTheStockOutQueryModally) {
  app::Zbd w;
  w.show();
  w.launcher("Command9")->click();
  ASSERT_TRUE(ui::isLoaded<Rkcx>());
  EXPECT_TRUE(ui::form<Rkcx>().isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  bool ran = false;
  whenShown<Ckcx>([&](Ckcx& f) {
    ran = true;
    EXPECT_EQ(QApplication::activeModalWidget(), &f);
    click(f, "Command4");
  });
  w.launcher("Command16")->click();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(ui::isLoaded<Ckcx>());
}

// The stock-in query beside the main window: a line deleted while another form stood in front
// no longer shows when the query is the active form again, as its report leaves it out.
TEST_F(NoteQueryTest, ALineDeletedMeanwhileLeavesTheGridWhenTheFormIsActiveAgain) {
  app::Zbd w;
  w.show();
  w.launcher("Command9")->click();
  Rkcx& f = ui::form<Rkcx>();
  ASSERT_EQ(gridColumn(f, 0).mid(0, 3), (QStringList{"R1", "R2", "R3"}));
  whenShown<Ckcx>([&](Ckcx& other) {
    db_->exec("delete from rkb where shdhm = 'R2'");
    click(other, "Command4");
  });
  w.launcher("Command16")->click();
  f.activateWindow();
  testing_support::settle();
  EXPECT_EQ(gridColumn(f, 0).mid(0, 3), (QStringList{"R1", "R3", "R4"}));
}

// The index entry of the line of 2026-03-02 made to read as a date far beyond the month: every
// read still succeeds, but a scan of the index for March ends at that entry. The query says the
// file is damaged, with the way to the repair, instead of showing one line of three as complete.
TEST_F(NoteQueryTest, ADamagedDateIndexIsReportedNotShownAsAShorterList) {
  testing_support::rewriteIndexKey(*db_, "ckb_rq", "2026-03-02", "2099-03-02");
  NoteQueryForm& f = open("ckcx");
  setFilters(f, {}, "2026-03-01", "2026-03-31");
  prompts_.clear();
  click(f, "Command1");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.lastMessage().text.contains("索引已损坏")) << prompts_.lastMessage().text.toStdString();
  EXPECT_TRUE(prompts_.lastMessage().text.contains(ui::damageAdvice()));
  EXPECT_EQ(prompts_.lastMessage().title, f.windowTitle());
  EXPECT_EQ(f.text("Text13"), "");  // no total of a list known to be short
}

// The same damage made after a first query found the index whole, followed by another
// connection's write: the next query still says the file is damaged.
TEST_F(NoteQueryTest, ADateIndexDamagedAfterAFirstQueryIsReportedAtTheNext) {
  NoteQueryForm& f = open("ckcx");
  setFilters(f, {}, "2026-03-01", "2026-03-31");
  prompts_.clear();
  click(f, "Command1");
  ASSERT_EQ(prompts_.messages(), std::vector<QString>{"查询结束，按确定后退出"});
  const QString total = f.text("Text13");
  testing_support::rewriteIndexKey(*db_, "ckb_rq", "2026-03-02", "2099-03-02");
  db_->exec("update ckb set bz = '改' where shdhm = 'N1'");
  prompts_.clear();
  click(f, "Command1");
  ASSERT_EQ(prompts_.messages().size(), 1u);
  EXPECT_TRUE(prompts_.lastMessage().text.contains("索引已损坏")) << prompts_.lastMessage().text.toStdString();
  EXPECT_EQ(f.text("Text13"), "");
  EXPECT_NE(total, "");
}

}  // namespace
