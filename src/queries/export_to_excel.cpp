#include "queries/export_to_excel.h"

#include <QDir>
#include <QFileInfo>

#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "platform/workbook/xlsxwriter.h"

namespace queries {
namespace {

const QString kDoneTitle = QStringLiteral("提示窗口");

void fail(const QString& why) {
  ui::inform(QStringLiteral("数据没有导出：%1").arg(why), kDoneTitle, ui::Icon::Warning);
}

}  // namespace

void chooseSaveLocation(ui::Form& form, const QString& pathBox) {
  QString path = ui::prompts().saveFileName(QStringLiteral("选择保存位置"),
                                            QStringLiteral("Excel 工作簿 (*.xlsx)"),
                                            form.text(pathBox));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
  form.setText(pathBox, path);
}

bool ExportToExcel(ui::Form& form, const QString& pathBox, const workbook::Sheet& sheet,
                   bool folderAsNoPath) {
  const QString typed = form.text(pathBox);
  const QString path =
      QDir::isAbsolutePath(typed) ? typed : QDir(platform::appFolder()).filePath(typed);
  if (typed.isEmpty() || (folderAsNoPath && QFileInfo(path).isDir())) {
    ui::inform(QStringLiteral("请选择保存位置"), QStringLiteral("信息提示"));
    form.focus(pathBox);
    return false;
  }
  if (sheet.rowCount <= 0) return false;
  const workbook::SaveResult written = workbook::writeXlsx(path, sheet);
  if (!written.ok) {
    fail(written.error);
    return false;
  }
  ui::inform(QStringLiteral("数据成功导出"), kDoneTitle);
  return true;
}

bool ExportToExcel(ui::Form& form, const QString& pathBox, db::DataSource& result,
                   const GridColumns& columns) {
  workbook::Sheet sheet;
  try {
    // An empty path box is asked about before anything is read.
    if (!form.text(pathBox).isEmpty()) sheet.rowCount = result.recordCount();
  } catch (const db::DbError& e) {
    fail(QStringLiteral("读取查询结果失败。%1").arg(QString::fromUtf8(e.what())));
    return false;
  }
  const QStringList fields = fieldsOf(columns);
  sheet.captions = captionsOf(columns);
  sheet.rows = [&result, &fields](qint64 from, int n) {
    return resultRows(result, fields, int(from), n);
  };
  const bool saved = ExportToExcel(form, pathBox, sheet);
  try {
    if (sheet.rowCount > 0) result.moveFirst();
  } catch (const db::DbError&) {
  }
  return saved;
}

}  // namespace queries
