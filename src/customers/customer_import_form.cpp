/*
 * Ties the workbook reader, the row import and the customer grid together. load() opens the grid's
 * data source, and a click on Command4 then passes a fixed order of gates: source open, workbook
 * read, some data present, enough columns, and last importRows() on that same data source. A gate
 * that fails shows a message and returns before khb is touched. Once importRows() has run, the
 * list is read again whether it succeeded or threw, and an import that added rows also closes the
 * form.
 */
#include "customers/customer_import_form.h"

#include <QDir>

#include "customers/customer.h"
#include "customers/customer_editor.h"
#include "customers/customer_import.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/prompts.h"
#include "platform/workbook/xlsreader.h"

namespace customers {

namespace {

const QString kTitle = QStringLiteral("客户导入");

std::vector<ui::Control> controlTable() {
  const ui::Font font{.family = ui::kSong, .size = 10.5};
  std::vector<ui::Control> t;
  t.push_back({.name = "DataGrid1",
               .kind = ui::Kind::Grid,
               .left = 120,
               .top = 120,
               .width = 7215,
               .height = 2055});
  t.push_back({.name = "Command4",
               .kind = ui::Kind::Button,
               .caption = "开始导入(&D)",
               .left = 1560,
               .top = 2400,
               .width = 1575,
               .height = 495,
               .font = font});
  t.push_back({.name = "Command1",
               .kind = ui::Kind::Button,
               .caption = "退出(&X)",
               .left = 4320,
               .top = 2400,
               .width = 1575,
               .height = 495,
               .font = font});
  const std::pair<const char*, const char*> lines[] = {{"Label7", "导入方法："},
                                                       {"Label8", "1 打开本软件的安装位置"},
                                                       {"Label11", "2 找到KHB"},
                                                       {"Label12", "3 把要导的数据拷贝到此表中"},
                                                       {"Label13", "4 按开始导入就开始导入数据"},
                                                       {"Label14", "注意：导入时客户名称不能重复"}};
  int top = 3240;
  for (const auto& [name, caption] : lines) {
    t.push_back({.name = name,
                 .kind = ui::Kind::Label,
                 .caption = caption,
                 .left = 600,
                 .top = top,
                 .width = 6000,
                 .height = 285,
                 .font = font});
    top += 480;
  }
  return t;
}

void warn(const QString& text) { ui::inform(text, kTitle, ui::Icon::Warning); }

}  // namespace

QString CustomerImportForm::workbookPath() {
  // The form asks for KHB.xls: its name in any case will do, the lower-case one first.
  const QString name = QStringLiteral("khb.xls");
  // QDir matches name filters without regard to case unless told otherwise, so this finds KHB.xls
  // and Khb.xls as well where the file system tells them apart.
  const QStringList found =
      QDir(platform::appFolder()).entryList({name}, QDir::Files | QDir::Readable, QDir::Name);
  // An empty list still yields the path of khb.xls, so the caller has a path to name in its
  // message. With only KHB.xls present the list lacks khb.xls, and its first entry, KHB.xls, is
  // taken.
  return platform::appFile(found.isEmpty() || found.contains(name) ? name : found.first());
}

CustomerImportForm::CustomerImportForm() : adodc2_(kTitle) {
  setWindowTitle(QStringLiteral("客户信息导入"));
  ui::setWhiteBackground(*this);
  build(controlTable());
  setClientSize(9975, 8205);
  onClick("Command4", [this] { Command4_Click(); });
  onClick("Command1", [this] { Command1_Click(); });
}

void CustomerImportForm::load() {
  // The result needs no check here: open() has told the user of a failure, and source() then stays
  // null, which Command4_Click tests.
  adodc2_.open(*this, QStringLiteral("DataGrid1"), {"gsmc", "dzh", "lxr", "sheng", "shi"},
               {"客户名称", "地址", "联系人", "省/市", "市/县"}, {1905, 1515, 1515, 1005, 1005});
}

void CustomerImportForm::Command4_Click() {
  if (!adodc2_.source()) {
    warn(QStringLiteral("无法打开客户数据库，没有导入任何客户"));
    return;
  }
  // The workbook is read whole here and closed at once: nothing stays open between imports.
  workbook::XlsSheet sheet = workbook::readXlsSheet(workbookPath(), QString::fromUtf8(kSheetName));
  switch (sheet.status) {
    case workbook::XlsSheet::Status::FileMissing:
      warn(QStringLiteral("找不到客户信息表：%1\n请把要导入的客户放进本软件安装位置的KHB.xls中")
               .arg(workbookPath()));
      return;
    case workbook::XlsSheet::Status::Unreadable:
      warn(QStringLiteral("无法读取客户信息表KHB.xls，请把它存为Excel 97-2003 工作簿（*.xls）"));
      return;
    case workbook::XlsSheet::Status::SheetMissing:
      warn(QStringLiteral("客户信息表KHB.xls中没有名为sheet1的工作表"));
      return;
    case workbook::XlsSheet::Status::LibraryMissing:
      warn(QStringLiteral("无法读取客户信息表KHB.xls，没有导入任何客户：%1").arg(sheet.error));
      return;
    case workbook::XlsSheet::Status::Ok:
      break;
  }
  // The first row holds the headings; a customer needs all 13 columns.
  std::vector<QStringList> rows;
  // A sheet with no rows or with headings alone leaves rows empty, so anyData stays false and the
  // method returns before front() is used below.
  if (sheet.rows.size() > 1) rows.assign(sheet.rows.begin() + 1, sheet.rows.end());
  bool anyData = false;
  for (const QStringList& row : rows) anyData = anyData || !isBlankRow(row);
  if (!anyData) {
    warn(QStringLiteral("客户信息表KHB.xls的sheet1中没有客户数据"));
    return;
  }
  // The width is taken from the heading row, after the test for data has shown that the sheet has
  // rows.
  if (sheet.rows.front().size() < kWorkbookColumns) {
    warn(
        QStringLiteral("客户信息表KHB.xls的sheet1应有13列：公司名称、区号、电话、地址、省/市、"
                       "市/县、联系人、传真、手机、邮编、电子邮件、备注、国家"));
    return;
  }

  ImportCount count;
  try {
    // A throw leaves no rows behind, so the message below can say that nothing was imported.
    count = importRows(*adodc2_.source(), rows);
  } catch (const std::exception& e) {
    // The import ran on the grid's own data source, so the whole table is opened again there
    // before the message appears.
    adodc2_.requeryAll();
    ui::inform(QStringLiteral("导入失败，没有导入任何客户：\n%1").arg(QString::fromUtf8(e.what())),
               kTitle, ui::Icon::Critical);
    return;
  }
  adodc2_.requeryAll();
  // The form stays open here, so the user can change the workbook and click again; the next click
  // reads it anew.
  if (count.imported == 0) {
    warn(QStringLiteral("没有导入任何客户：跳过%1行（空行、没有客户名称或客户名称已存在）")
             .arg(count.skipped));
    return;
  }
  ui::inform(QStringLiteral("恭喜你，信息已成功导入\n导入%1行，跳过%2行"
                            "（空行、没有客户名称或客户名称已存在）")
                 .arg(count.imported)
                 .arg(count.skipped),
             kTitle);
  unload();
}

void CustomerImportForm::Command1_Click() { unload(); }

LEDGER_REGISTER_FORM(CustomerImportForm, "khxxdr");

}  // namespace customers
