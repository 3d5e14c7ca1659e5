#include "platform/workbook/xlsxwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <optional>

#include "platform/filewrite.h"
#include "platform/workbook/workbook_libraries.h"

namespace workbook {
namespace {

constexpr int kBatch = 2000;

// The library's failures in the user's words: the system's reason where there is one.
QString libraryError(lxw_error error, int savedErrno) {
  if (savedErrno) return QStringLiteral("写入工作簿失败：%1").arg(platform::systemErrorText(savedErrno));
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("写入工作簿失败：内存不足");
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("无法创建工作簿文件");
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("无法创建工作簿的临时文件");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return QStringLiteral("单元格的文字太长");
    default: return QStringLiteral("写入工作簿失败（错误 %1）").arg(int(error));
  }
}

// The workbook being written; closed (and so freed) exactly once.
class Book {
 public:
  Book(const XlsxWriterCalls& lxw, const QString& file, const QString& tmpDir)
      : lxw_(lxw), tmpDir_(QFile::encodeName(tmpDir)) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpDir_.data();
    book_ = lxw_.workbookNewOpt(QFile::encodeName(file).constData(), &options);
    if (book_) sheet_ = lxw_.workbookAddWorksheet(book_, nullptr);
  }
  ~Book() { close(); }
  bool ok() const { return book_ && sheet_; }
  lxw_worksheet* sheet() const { return sheet_; }
  // Closing writes the file; the error, with the system's reason where there is one.
  QString close() {
    if (!book_) return {};
    errno = 0;
    const lxw_error result = lxw_.workbookClose(book_);
    const int savedErrno = errno;
    book_ = nullptr;
    return result == LXW_NO_ERROR ? QString() : libraryError(result, savedErrno);
  }

 private:
  const XlsxWriterCalls& lxw_;
  QByteArray tmpDir_;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
};

// The number a cell's text reads as, where it reads wholly as a finite one ("12.5", "-3", " 7 ").
std::optional<double> wholeNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// One cell as the library takes it: its UTF-8 text, or the number its text reads wholly as.
struct Cell {
  QByteArray text;
  std::optional<double> number;
};

// Rows of cells made ready for the library, and what made the rows after them unwritable.
struct Batch {
  std::vector<std::vector<Cell>> rows;
  QString error;
};

// The cells of one row (sheet row `row`, 0-based), the cells of `numberColumns` as numbers where
// they read wholly as one; false with `error` set when a text is longer than a cell holds.
bool prepareRow(qint64 row, const QStringList& texts, const std::vector<int>& numberColumns,
                std::vector<Cell>& cells, QString& error) {
  cells.reserve(size_t(texts.size()));
  for (int c = 0; c < texts.size(); ++c) {
    if (texts[c].size() > kMaxCellText) {
      error = QStringLiteral("第 %1 行第 %2 列的文字超过一个单元格能容纳的 %3 个字符")
                  .arg(row + 1)
                  .arg(c + 1)
                  .arg(kMaxCellText);
      return false;
    }
    const bool numeric = std::find(numberColumns.begin(), numberColumns.end(), c) != numberColumns.end();
    const std::optional<double> number = numeric ? wholeNumber(texts[c]) : std::nullopt;
    cells.push_back({number ? QByteArray() : texts[c].toUtf8(), number});
  }
  return true;
}

// Writes one row of prepared cells; the error text, or "".
QString writeCells(const XlsxWriterCalls& lxw, lxw_worksheet* sheet, qint64 row,
                   const std::vector<Cell>& cells) {
  for (size_t c = 0; c < cells.size(); ++c) {
    errno = 0;
    const Cell& cell = cells[c];
    const lxw_error result =
        cell.number ? lxw.writeNumber(sheet, lxw_row_t(row), lxw_col_t(c), *cell.number, nullptr)
                    : lxw.writeString(sheet, lxw_row_t(row), lxw_col_t(c), cell.text.constData(), nullptr);
    if (result != LXW_NO_ERROR) return libraryError(result, errno);
  }
  return {};
}

// Writes one row of texts (the captions); the error text, or "".
QString writeRow(const XlsxWriterCalls& lxw, lxw_worksheet* sheet, qint64 row,
                 const QStringList& texts) {
  std::vector<Cell> cells;
  QString error;
  if (!prepareRow(row, texts, {}, cells, error)) return error;
  return writeCells(lxw, sheet, row, cells);
}

// The rows of `s` from index `from` (at most kBatch), made ready for the library: the rows up to
// a cell too long for the library, and then its error.
Batch prepareBatch(const Sheet& s, qint64 from) {
  Batch batch;
  const int count = int(std::min<qint64>(kBatch, s.rowCount - from));
  const std::vector<QStringList> rows = s.rows(from, count);
  batch.rows.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!prepareRow(from + qint64(i) + 1, rows[i], s.numberColumns, batch.rows[i], batch.error)) {
      batch.rows.resize(i);
      break;
    }
  }
  return batch;
}

// The library does not check its writes of the rows to its temporary file: a full disk would
// leave a short sheet in a workbook that saves without error. Asked here instead.
QString rowStorageError(lxw_worksheet* sheet) {
  FILE* rows = sheet->optimize_tmpfile;
  if (!rows) return {};
  errno = 0;
  if (std::fflush(rows) != 0 || std::ferror(rows)) {
    return QStringLiteral("写入临时数据失败（%1）")
        .arg(errno ? platform::systemErrorText(errno) : QStringLiteral("磁盘空间不足？"));
  }
  return {};
}

// A complete workbook (a zip file) ends with the zip's end record.
bool endsComplete(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.size() < 22) return false;
  f.seek(f.size() - 22);
  return f.read(4) == QByteArray("PK\x05\x06", 4);
}

QString fillSheet(const XlsxWriterCalls& lxw, lxw_worksheet* sheet, const Sheet& s) {
  if (QString error = writeRow(lxw, sheet, 0, s.captions); !error.isEmpty()) return error;
  // The next rows are read and made ready on a thread of their own while the library writes the
  // rows before them: the sheet's rows are still asked for in order, each once, never two at a
  // time, and the library is called from this thread alone. Leaving early waits for the read
  // under way (the future's end).
  auto prepare = [&s](qint64 from) {
    return std::async(std::launch::async, [&s, from] { return prepareBatch(s, from); });
  };
  if (s.rowCount <= 0) return rowStorageError(sheet);
  std::future<Batch> next = prepare(0);
  for (qint64 from = 0; from < s.rowCount; from += kBatch) {
    const Batch batch = next.get();  // rethrows what the read threw
    if (batch.rows.empty() && batch.error.isEmpty()) break;  // fewer rows than it said
    if (batch.error.isEmpty() && from + kBatch < s.rowCount) next = prepare(from + kBatch);
    for (size_t i = 0; i < batch.rows.size(); ++i) {
      if (QString error = writeCells(lxw, sheet, from + qint64(i) + 1, batch.rows[i]);
          !error.isEmpty()) {
        return error;
      }
    }
    if (!batch.error.isEmpty()) return batch.error;
  }
  return rowStorageError(sheet);
}

}  // namespace

QString sizeRefusal(qint64 rowCount, int columnCount) {
  if (rowCount + 1 > kMaxRows) {
    return QStringLiteral("共有 %1 条记录，超过工作簿一页最多能容纳的 %2 条（另有标题一行），"
                          "未导出。请缩小查询范围后再导出。")
        .arg(rowCount)
        .arg(kMaxRows - 1);
  }
  if (columnCount > kMaxColumns) {
    return QStringLiteral("共有 %1 列，超过工作簿最多能容纳的 %2 列，未导出。")
        .arg(columnCount)
        .arg(kMaxColumns);
  }
  return {};
}

SaveResult writeXlsx(const QString& path, const Sheet& sheet) {
  if (QString refusal = sizeRefusal(sheet.rowCount, int(sheet.captions.size()));
      !refusal.isEmpty()) {
    return {false, refusal};
  }
  const QFileInfo target(path);
  if (path.trimmed().isEmpty()) return {false, QStringLiteral("没有给出文件名。")};
  // Only a new name or a regular file one may write is replaced (never a device, a folder or a
  // read-only file).
  if (QString refusal = platform::targetRefusal(path); !refusal.isEmpty()) return {false, refusal};
  const QString folder = target.absolutePath();
  if (!QFileInfo(folder).isDir()) {
    return {false, QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder))};
  }
  QString missing;
  const XlsxWriterCalls* lxw = xlsxWriter(&missing);
  if (!lxw) return {false, missing};

  // The temporary file beside the target reserves a name the workbook is written under (short
  // enough for any name the target may have).
  QTemporaryFile temp(folder + QStringLiteral("/.") + target.fileName().left(32) +
                      QStringLiteral(".XXXXXX.tmp"));
  if (!temp.open()) {
    return {false, QStringLiteral("无法在文件夹“%1”中写入文件：%2")
                       .arg(QDir::toNativeSeparators(folder),
                            platform::systemErrorText(temp.error() == QFileDevice::PermissionsError
                                                          ? EACCES
                                                          : errno))};
  }
  temp.close();
  const QString tempName = temp.fileName();

  QString error;
  {
    Book book(*lxw, tempName, folder);
    if (!book.ok()) {
      error = QStringLiteral("无法创建工作簿。");
    } else {
      try {
        error = fillSheet(*lxw, book.sheet(), sheet);
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    }
    const QString closeError = book.close();
    if (error.isEmpty()) error = closeError;
    if (error.isEmpty() && !endsComplete(tempName)) {
      error = QStringLiteral("工作簿没有完整写入（磁盘空间不足？）");
    }
  }
  if (error.isEmpty()) {
    QFile::setPermissions(tempName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther);
    if (std::rename(QFile::encodeName(tempName).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
      error = platform::systemErrorText(errno);
    }
  }
  if (!error.isEmpty()) {
    QFile::remove(tempName);
    return {false, error};
  }
  temp.setAutoRemove(false);
  return {true, {}};
}

}  // namespace workbook
