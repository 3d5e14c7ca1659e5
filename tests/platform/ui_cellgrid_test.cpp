/*
 * Checks a grid model that keeps its cells by row and column, with a fixed header row and column,
 * and shows them through a QTableView. Cells come either from setText() or, block by block, from a
 * row source; a cell set by hand wins. The tests cover counts and widths, the memory used while
 * 100,000 rows are read, and a source that throws.
 */
#include "platform/ui/cellgrid.h"

#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"

namespace {

// The resident memory of this process in kB.
long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // The label is six characters long, so mid(6) leaves the padded number and its unit: "VmRSS:
    // 5120 kB" gives 5120.
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

TEST(CellGridTest, CellsCountsAndWidthsAsTheListUsesThem) {
  QTableView view;
  ui::CellGrid* grid = ui::CellGrid::attach(&view);
  EXPECT_EQ(grid->rows(), 2);  // a new grid: two rows and two columns, one of each fixed
  EXPECT_EQ(grid->cols(), 2);

  grid->setCols(8);
  grid->setRows(4);
  grid->setText(0, 1, "送货单编号");
  grid->setText(2, 1, "D7");
  grid->setText(2, 0, "2");
  grid->setText(9, 1, "outside");  // ignored
  grid->setColWidth(0, 300);
  grid->setColWidth(2, 1800);

  // text() counts the header as row 0, while the model's index() starts at the first data row.
  // Grid row 2 is therefore index row 1 below.
  EXPECT_EQ(grid->text(2, 1), "D7");
  EXPECT_EQ(grid->text(9, 1), "");
  EXPECT_EQ(grid->rowCount(), 3);  // the data rows; row 0 is the header
  EXPECT_EQ(grid->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "送货单编号");
  EXPECT_EQ(grid->data(grid->index(1, 1), Qt::DisplayRole).toString(), "D7");
  EXPECT_EQ(grid->data(grid->index(1, 0), Qt::DisplayRole).toString(), "2");
  EXPECT_EQ(grid->colWidth(2), 1800);
  EXPECT_EQ(view.horizontalHeader()->sectionSize(2), ui::px(1800));
  EXPECT_EQ(view.horizontalHeader()->sectionSize(0), ui::px(300));
  // Widths are kept at 15 units to the pixel, so a column never set reads as the header's default
  // times 15: 100 pixels would be 1500.
  EXPECT_EQ(grid->colWidth(5), view.horizontalHeader()->defaultSectionSize() * 15);
  EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);

  // Fewer rows drop the cells below; clear empties every cell and keeps the counts.
  grid->setRows(2);
  EXPECT_EQ(grid->text(2, 1), "");
  grid->setRows(4);
  // Growing again brings back blank cells, not the text that was dropped.
  EXPECT_EQ(grid->text(2, 1), "");
  grid->clear();
  EXPECT_EQ(grid->text(0, 1), "");
  EXPECT_EQ(grid->rows(), 4);
  EXPECT_EQ(grid->cols(), 8);
}

TEST(CellGridTest, OneHundredThousandRowsFromASourceKeepMemoryFlat) {
  QTableView view;
  view.resize(600, 400);
  ui::CellGrid* grid = ui::CellGrid::attach(&view);
  grid->setCols(8);
  const int kRows = 100000;
  grid->setRows(kRows + 1);
  int reads = 0;
  // The source counts data rows from zero, so its row 0 is grid row 1 and carries "D1". It cuts a
  // block at the end of the data: asked for 50 rows from 99,990, it returns 10.
  grid->setRowSource([&reads, kRows](int from, int count) {
    ++reads;
    std::vector<QStringList> rows;
    for (int i = from; i < std::min(from + count, kRows); ++i) {
      rows.push_back({QString::number(i + 1), QStringLiteral("D%1").arg(i + 1),
                      QStringLiteral("青禾电器有限公司%1").arg(i), "2026-03-01", "1234.5", "张三"});
    }
    return rows;
  });
  grid->setText(5, 2, "typed");  // a cell set by hand wins over the source

  const long before = residentKb();
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 0; c < 8; ++c) grid->data(grid->index(r - 1, c), Qt::DisplayRole);
  }
  view.show();
  view.scrollToBottom();
  view.viewport()->repaint();
  // Taken after the whole sweep and a repaint at the bottom, so it covers the model's cache and
  // the view's own needs.
  const long grown = residentKb() - before;

  EXPECT_EQ(grid->text(kRows, 1), QStringLiteral("D%1").arg(kRows));
  EXPECT_EQ(grid->text(kRows, 7), "");  // beyond the cells a row holds
  EXPECT_EQ(grid->text(5, 2), "typed");
  EXPECT_EQ(grid->text(5, 1), "D5");
  EXPECT_LE(grid->cachedRows(), ui::CellGrid::kBlockRows * ui::CellGrid::kCachedBlocks);
  EXPECT_EQ(grid->storedCells(), 1);
  EXPECT_LT(grown, 20 * 1024) << "kB";
  // The 10 spare reads leave room for blocks fetched again after the sweep, such as the one with
  // row 5.
  EXPECT_LT(reads, kRows / ui::CellGrid::kBlockRows + 10);  // each block read once in a sweep
}

TEST(CellGridTest, ASourceThatFailsStopsReadingAndSaysSo) {
  ui::ScriptedPrompts prompts;
  QTableView view;
  ui::CellGrid* grid = ui::CellGrid::attach(&view);
  grid->setRows(10);
  int reads = 0;
  // The return type has to be written out: a body that only throws would be deduced as void and
  // would not fit the row source.
  grid->setRowSource([&reads](int, int) -> std::vector<QStringList> {
    ++reads;
    throw std::runtime_error("disk");
  });
  // The first read throws and gives a blank cell. The second must not ask the source again, or a
  // view would repeat the failure for every cell it paints.
  EXPECT_EQ(grid->text(3, 1), "");
  EXPECT_EQ(grid->text(4, 1), "");
  EXPECT_EQ(reads, 1);
  testing_support::settle();
  ASSERT_EQ(prompts.messages().size(), 1u);
  EXPECT_TRUE(prompts.messages()[0].contains("disk"));
}

}  // namespace
