#include "queries/export_to_excel.h"

#include <optional>

#include <QDir>
#include <QFileInfo>

#include "data/own_files.h"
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

// The quantity, price, amount and stock columns: a shop sums them in its spreadsheet.
std::vector<int> numberColumns(const QStringList& fields) {
  static const QStringList kNumbers{QStringLiteral("sl"), QStringLiteral("dj"), QStringLiteral("je"),
                                    QStringLiteral("zdkc"), QStringLiteral("zgkc")};
  std::vector<int> columns;
  for (int c = 0; c < fields.size(); ++c) {
    if (kNumbers.contains(fields[c])) columns.push_back(c);
  }
  return columns;
}

// A name without a suffix names a workbook: ".xlsx" is added, as the save dialog does; a name
// ending in the old format's ".xls" would hold a workbook of the newer format under the old
// suffix, so it gets ".xlsx" instead. A folder is left as it is (and refused by the save).
QString withWorkbookSuffix(const QString& path) {
  const QFileInfo file(path);
  if (file.isDir()) return path;
  if (file.suffix().isEmpty()) return path + QStringLiteral(".xlsx");
  if (file.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
    return path.left(path.size() - 3) + QStringLiteral("xlsx");
  }
  return path;
}

// A path whose file name is only blanks before its suffix ("   .xlsx", as a save dialog may
// return it): it names no file, as blanks typed into the box do not.
bool blankName(const QString& path) {
  const QFileInfo file(withWorkbookSuffix(path));
  return !QFileInfo(path).fileName().isEmpty() && file.completeBaseName().trimmed().isEmpty();
}

}  // namespace

void chooseSaveLocation(ui::Form& form, const QString& pathBox) {
  const QString path = ui::prompts().saveFileName(QStringLiteral("选择保存位置"),
                                            QStringLiteral("Excel 工作簿 (*.xlsx)"),
                                            form.text(pathBox));
  if (path.isEmpty()) return;
  form.setText(pathBox, withWorkbookSuffix(path));
}

bool hasSaveLocation(ui::Form& form, const QString& pathBox, bool folderAsNoPath) {
  const QString typed = form.text(pathBox);
  const QString named = ui::typedPath(typed);
  if (!typed.trimmed().isEmpty() && !blankName(named) &&
      !(folderAsNoPath && QFileInfo(named).isDir())) {
    return true;
  }
  ui::inform(QStringLiteral("请选择保存位置"), QStringLiteral("信息提示"));
  form.focus(pathBox);
  return false;
}

bool ExportToExcel(ui::Form& form, const QString& pathBox, const workbook::Sheet& sheet,
                   bool folderAsNoPath) {
  if (!hasSaveLocation(form, pathBox, folderAsNoPath)) return false;
  const QString typed = form.text(pathBox);
  const QString named = ui::typedPath(typed);
  const QString path = withWorkbookSuffix(named);
  if (path != named) {
    // The box shows the suffix as the file gets it, the rest as typed.
    int same = 0;
    while (same < named.size() && same < path.size() && named[same] == path[same]) ++same;
    form.setText(pathBox, typed.left(typed.size() - (named.size() - same)) + path.mid(same));
  }
  if (sheet.rowCount <= 0) return false;
  if (const QString own = data::ownFileRefusal(path); !own.isEmpty()) {
    fail(QStringLiteral("%1，导出的数据不能写在它上面。没有写任何文件，请换一个文件名。").arg(own));
    form.focus(pathBox);
    return false;
  }
  const workbook::SaveResult written = workbook::writeXlsx(path, sheet);
  const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  if (!written.ok && written.written) {
    ui::inform(QStringLiteral("数据已导出到文件：\n%1\n%2").arg(shown, written.error),
               kDoneTitle, ui::Icon::Warning);
    return false;
  }
  if (!written.ok) {
    fail(written.error);
    return false;
  }
  ui::inform(QStringLiteral("数据成功导出\n已保存为文件：\n%1").arg(shown), kDoneTitle);
  return true;
}

bool ExportToExcel(ui::Form& form, const QString& pathBox, db::DataSource& result,
                   const GridColumns& columns) {
  workbook::Sheet sheet;
  // One read for the whole sheet: every row as the file held it when the export began.
  std::optional<db::Transaction> read;
  try {
    // An empty path box is asked about before anything is read.
    if (!form.text(pathBox).trimmed().isEmpty()) {
      read.emplace(result.database(), db::Transaction::Read);
      sheet.rowCount = result.recordCount();
    }
  } catch (const db::DbError& e) {
    fail(QStringLiteral("读取查询结果失败。%1").arg(QString::fromUtf8(e.what())));
    return false;
  }
  const QStringList fields = fieldsOf(columns);
  sheet.captions = captionsOf(columns);
  sheet.numberColumns = numberColumns(fields);
  sheet.rows = [&result, &fields](qint64 from, int n) {
    return resultRows(result, fields, int(from), n);
  };
  const bool saved = ExportToExcel(form, pathBox, sheet);
  try {
    if (read) read->commit();
    if (sheet.rowCount > 0) result.moveFirst();
  } catch (const db::DbError&) {
  }
  return saved;
}

}  // namespace queries
