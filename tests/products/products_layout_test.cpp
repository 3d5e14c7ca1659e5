// The product forms and the catalogue picker as a user sees them: no control off the form, no
// caption cut off, every grid column in view, and no two controls of the picker over one another.
#include <QTableView>

#include "products/pmgg1.h"
#include "products/pmgg2.h"
#include "pickers/pmggxz.h"
#include "products_fixture.h"
#include "support/layout_check.h"

namespace products_test {
namespace {

using testing_support::expectColumnsInView;
using testing_support::expectNoOverlaps;
using testing_support::expectTidyLayout;
using testing_support::whenShown;

class ProductFormsLayout : public CatalogueTest {};

TEST_F(ProductFormsLayout, EveryControlFitsOnItsForm) {
  addThree();
  {
    SCOPED_TRACE("pmgg1");
    whenShown<products::Pmgg1>([](products::Pmgg1& f) {
      expectTidyLayout(f);
      f.Command2_Click();
    });
    ASSERT_TRUE(ui::FormRegistry::open("pmgg1", true));
  }
  {
    SCOPED_TRACE("pmgg2");
    whenShown<products::Pmgg2>([](products::Pmgg2& f) {
      expectTidyLayout(f);
      expectColumnsInView(*f.ctl<QTableView>("DataGrid1"));
      f.Command5_Click();
    });
    ASSERT_TRUE(ui::FormRegistry::open("pmgg2", true));
  }
  {
    SCOPED_TRACE("pmggxz");
    pickers::Pmggxz& p = ui::form<pickers::Pmggxz>();
    p.setKey("货单查询与统计选择名称");
    p.show();
    expectTidyLayout(p);
    expectNoOverlaps(p);
    expectColumnsInView(*p.ctl<QTableView>("DataGrid1"));
  }
}

}  // namespace
}  // namespace products_test
