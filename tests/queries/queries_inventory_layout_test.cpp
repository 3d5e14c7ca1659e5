// The inventory query and the inventory editor as a user sees them: no control off the form, no
// caption cut off, every column of the editor's grid in view.
#include "inventory_fixture.h"
#include "queries/inventory_editor.h"
#include "queries/inventory_query.h"
#include "support/layout_check.h"

namespace queries_test {
namespace {

using testing_support::expectColumnsInView;
using testing_support::expectTidyLayout;

class InventoryLayout : public InventoryTest {};

TEST_F(InventoryLayout, EveryControlFitsOnItsForm) {
  addFour();
  {
    SCOPED_TRACE("kccx");
    auto& f = ui::form<queries::InventoryQuery>();
    f.show();
    expectTidyLayout(f);
    testing_support::expectNoOverlaps(f);
    testing_support::expectApart(f, "Text2", "Command3");  // the product box, 选择名称
    expectColumnsInView(*f.ctl<QTableView>("DataGrid1"));
  }
  {
    SCOPED_TRACE("kcxg");
    auto& f = ui::form<queries::InventoryEditor>();
    f.show();
    expectTidyLayout(f);
    expectColumnsInView(*f.ctl<QTableView>("DataGrid1"));
  }
}

}  // namespace
}  // namespace queries_test
