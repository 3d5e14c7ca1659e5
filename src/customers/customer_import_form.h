#pragma once
// The customer import form (khxxdr, "客户信息导入"): lists the customers of khb and imports
// the customers of the workbook khb.xls of the application folder (its name in any case: the
// form asks for KHB.xls; the lower-case name first where several are there; its sheet "sheet1", headings
// in the first row) in one go, skipping blank rows, rows without a company name and names that
// khb holds already, and says how many rows it imported and how many it skipped.
#include "customers/customer_list.h"
#include "platform/ui/form.h"

namespace customers {

class CustomerImportForm : public ui::Form {
  Q_OBJECT
 public:
  CustomerImportForm();

  // The workbook the import reads, and the sheet it reads from it.
  static QString workbookPath();
  static inline const char* kSheetName = "sheet1";

 protected:
  void load() override;

 private:
  void Command4_Click();  // 开始导入(&D)
  void Command1_Click();  // 退出(&X)
  CustomerList adodc2_;
};

}  // namespace customers
