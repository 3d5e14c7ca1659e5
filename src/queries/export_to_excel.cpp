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

bool ExportToExcel(ui::Form& form, const QString& pathBox, db::DataSource& result,
                   const GridColumns& columns) {
  const QString typed = form.text(pathBox);
  if (typed.isEmpty()) {
    ui::inform(QStringLiteral("请选择保存位置"), QStringLiteral("信息提示"));
    form.focus(pathBox);
    return false;
  }
  const QString path =
      QDir::isAbsolutePath(typed) ? typed : QDir(platform::appFolder()).filePath(typed);
  bool saved = false;
  try {
    const int count = result.recordCount();
    if (count <= 0) return false;
    const QStringList fields = fieldsOf(columns);
    workbook::Sheet sheet;
    sheet.captions = captionsOf(columns);
    sheet.rowCount = count;
    sheet.rows = [&result, &fields](qint64 from, int n) {
      return resultRows(result, fields, int(from), n);
    };
    workbook::SaveResult written;
    {
      // One read for the whole sheet: every row as the file held it when the export began.
      db::Transaction read(result.database(), db::Transaction::Read);
      written = workbook::writeXlsx(path, sheet);
      read.commit();
    }
    result.moveFirst();
    if (!written.ok) {
      fail(written.error);
      return false;
    }
    saved = true;
  } catch (const db::DbError& e) {
    fail(QStringLiteral("读取查询结果失败。%1").arg(QString::fromUtf8(e.what())));
    return false;
  }
  ui::inform(QStringLiteral("数据成功导出"), kDoneTitle);
  return saved;
}

}  // namespace queries
