// The note query forms as a user sees them: no control off the form, no caption cut off.
#include <QTableView>

#include "notes/note_test_support.h"
#include "queries/ckcx.h"
#include "queries/rkcx.h"
#include "support/layout_check.h"

namespace {

class NoteQueryLayout : public note_testing::NoteFormTest {};

TEST_F(NoteQueryLayout, EveryControlFitsOnItsForm) {
  for (ui::Form* f : std::initializer_list<ui::Form*>{&shown<queries::Rkcx>(), &shown<queries::Ckcx>()}) {
    SCOPED_TRACE(f->objectName().toStdString());
    testing_support::expectTidyLayout(*f);
    testing_support::expectNoOverlaps(*f);
    testing_support::expectApart(*f, "Text2", "Command3");  // the product box, 选择名称
    auto* grid = f->ctl<QTableView>("DataGrid1");
    int columns = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) columns += grid->columnWidth(c);
    EXPECT_LE(columns, grid->width());
  }
}

}  // namespace
