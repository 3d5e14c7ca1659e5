// The customer forms as a user sees them: no control off the form, no caption cut off.
#include <gtest/gtest.h>

#include "customers/add_customer_form.h"
#include "customers/customer_import_form.h"
#include "customers/customer_management_form.h"
#include "customers/customer_query_form.h"
#include "customers_test_data.h"
#include "support/layout_check.h"

namespace {

// The data-related forms each open through one shared check, so a new customer form needs just
// another scoped call in the test.
class CustomerFormsLayoutTest : public customers_test::FormTest {
 protected:
  template <class F>
  void check(const char* name, const QString& exitButton) {
    // The check runs inside the steps, while the form is up.
    run<F>(name, exitButton, [](F& f) { testing_support::expectTidyLayout(f); });
  }
};

TEST_F(CustomerFormsLayoutTest, EveryControlFitsOnItsForm) {
  // A stored customer with a ten-character name gives the forms a row to lay out.
  customers_test::addCustomer(customers_test::customer("北京宏达商贸有限公司"));
  {
    SCOPED_TRACE("khsz1");
    check<customers::AddCustomerForm>("khsz1", "Command5");
  }
  {
    SCOPED_TRACE("khsz2");
    check<customers::CustomerManagementForm>("khsz2", "Command5");
  }
  {
    SCOPED_TRACE("khsz3");
    check<customers::CustomerQueryForm>("khsz3", "Command5");
  }
  {
    SCOPED_TRACE("khxxdr");
    // Here the exit button is Command1, not Command5.
    check<customers::CustomerImportForm>("khxxdr", "Command1");
  }
}

}  // namespace
