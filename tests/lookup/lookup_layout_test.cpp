// The lookup forms as a user sees them: no control off the form, no caption cut off, no rule
// across a box, and the grids' columns within their grids.
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include "lookup/abhcx.h"
#include "lookup/shdcx.h"
#include "lookup/shdcx2.h"
#include "lookup/shdzf.h"
#include "pickers/xzgsmc.h"
#include "lookup_fixture.h"
#include "support/layout_check.h"

using namespace lookup_testing;

namespace {

class LookupLayout : public LookupTest {};

TEST_F(LookupLayout, EveryControlFitsOnItsForm) {
  const std::vector<std::pair<ui::Form*, const char*>> forms = {
      {&shown<lookup::Shdcx>(), "DataGrid1"}, {&shown<lookup::Abhcx>(), nullptr},
      {&shown<lookup::Shdcx2>(), "DataGrid2"}, {&shown<lookup::Shdzf>(), "DataGrid1"},
      {&shown<pickers::Xzgsmc>(), "DataGrid1"}};
  for (const auto& [f, gridName] : forms) {
    SCOPED_TRACE(f->objectName().toStdString());
    testing_support::expectTidyLayout(*f);
    if (!gridName) continue;
    // The columns fit beside the vertical scroll bar of a long list: no sideways bar hides a row.
    auto* grid = f->ctl<QTableView>(gridName);
    int columns = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) columns += grid->columnWidth(c);
    const int bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                               grid->verticalScrollBar());
    EXPECT_LE(columns, grid->width() - 2 * grid->frameWidth() - bar);
  }
}

}  // namespace
