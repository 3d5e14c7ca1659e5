#include "platform/workbook/xlsxwriter.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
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
  Book(const XlsxWriterCalls& lxw, const QString& file) : lxw_(lxw) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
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

// Rows of cells made ready for the library, in one buffer: each cell's UTF-8 text (ended by a
// NUL), or the number its text reads wholly as; and what made the rows after them unwritable.
struct Batch {
  struct Cell {
    qsizetype text = -1;  // where its text starts in `texts`; -1: the cell is `number`
    double number = 0;
  };
  QByteArray texts;
  std::vector<Cell> cells;
  std::vector<size_t> rowEnds;  // per row, the end of its cells
  QString error;
};

// Adds one row (sheet row `row`, 0-based), the cells of `numberColumns` as numbers where they
// read wholly as one; false with the batch's error set when a text is longer than a cell holds.
bool addRow(Batch& batch, qint64 row, const QStringList& texts,
            const std::vector<int>& numberColumns) {
  QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  for (int c = 0; c < texts.size(); ++c) {
    const QString& text = texts[c];
    if (text.size() > kMaxCellText) {
      batch.error = QStringLiteral("第 %1 行第 %2 列的文字超过一个单元格能容纳的 %3 个字符")
                        .arg(row + 1)
                        .arg(c + 1)
                        .arg(kMaxCellText);
      batch.cells.resize(batch.rowEnds.empty() ? 0 : batch.rowEnds.back());
      return false;
    }
    const bool numeric = std::find(numberColumns.begin(), numberColumns.end(), c) != numberColumns.end();
    if (const std::optional<double> number = numeric ? wholeNumber(text) : std::nullopt) {
      batch.cells.push_back({-1, *number});
      continue;
    }
    const qsizetype at = batch.texts.size();
    batch.texts.resize(at + utf8.requiredSpace(text.size()) + 1);
    char* end = utf8.appendToBuffer(batch.texts.data() + at, text);
    *end = '\0';
    batch.texts.resize(end + 1 - batch.texts.constData());
    batch.cells.push_back({at, 0});
  }
  batch.rowEnds.push_back(batch.cells.size());
  return true;
}

// Writes the batch's rows from sheet row `first`; the error text, or "".
QString writeBatch(const XlsxWriterCalls& lxw, lxw_worksheet* sheet, qint64 first,
                   const Batch& batch) {
  size_t cell = 0;
  for (size_t r = 0; r < batch.rowEnds.size(); ++r) {
    for (lxw_col_t c = 0; cell < batch.rowEnds[r]; ++cell, ++c) {
      errno = 0;
      const Batch::Cell& at = batch.cells[cell];
      const lxw_row_t row = lxw_row_t(first + qint64(r));
      const lxw_error result =
          at.text < 0 ? lxw.writeNumber(sheet, row, c, at.number, nullptr)
                      : lxw.writeString(sheet, row, c, batch.texts.constData() + at.text, nullptr);
      if (result != LXW_NO_ERROR) return libraryError(result, errno);
    }
  }
  return {};
}

// The rows of `s` from index `from` (read by rows(from, ...)), made ready for the library: the
// rows up to a cell too long for the library, and then its error.
Batch prepareBatch(const Sheet& s, qint64 from, const std::vector<QStringList>& rows) {
  Batch batch;
  if (!rows.empty()) {
    batch.texts.reserve(qsizetype(rows.size()) * rows.front().size() * 16);
    batch.cells.reserve(rows.size() * size_t(rows.front().size()));
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!addRow(batch, from + qint64(i) + 1, rows[i], s.numberColumns)) break;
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

// An export's batches of rows (a few megabytes) are allocated and freed over and over on threads
// of their own; glibc would hand the freed memory back to the system after each batch and fault it
// in again for the next, a good part of the time the rows take to read. Freed memory up to 32 MB
// is kept for reuse instead, for the process, from the first export on.
void keepFreedMemory() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 32 << 20); });
#endif
}

QString fillSheet(const XlsxWriterCalls& lxw, lxw_worksheet* sheet, const Sheet& s) {
  keepFreedMemory();
  Batch captions;
  if (!addRow(captions, 0, s.captions, {})) return captions.error;
  if (QString error = writeBatch(lxw, sheet, 0, captions); !error.isEmpty()) return error;
  // Three steps overlap: while the library writes a batch of rows, the next batch is made ready
  // on a thread of its own (and the batch written before is freed there), and the batch after
  // it is read on another. The sheet's rows are still asked for in order, each once, never two
  // at a time, and the library is called from this thread alone. Leaving early waits for the
  // work under way (the futures' ends).
  using Rows = std::vector<QStringList>;
  auto end = [&s](qint64 from) {  // the end of the batch from index `from`
    return std::min<qint64>(from + kBatch, s.rowCount);
  };
  auto read = [&s, &end](qint64 from) {
    return std::async(std::launch::async, [&s, &end, from] {
      return s.rows(from, int(end(from) - from));
    });
  };
  auto prepare = [&s](qint64 from, Rows rows, Batch written) {
    return std::async(std::launch::async, [&s, from, rows = std::move(rows),
                                           spent = std::move(written)]() mutable {
      spent = Batch();
      Batch batch = prepareBatch(s, from, rows);
      rows = Rows();
      return batch;
    });
  };
  if (s.rowCount <= 0) return rowStorageError(sheet);
  std::future<Rows> reading = read(0);
  std::future<Batch> next = prepare(0, reading.get(), {});  // rethrows what the read threw
  if (end(0) < s.rowCount) reading = read(end(0));
  Batch written;
  for (qint64 from = 0; from < s.rowCount; from = end(from)) {
    Batch batch = next.get();
    if (batch.rowEnds.empty() && batch.error.isEmpty()) break;  // fewer rows than it said
    if (const qint64 following = end(from); batch.error.isEmpty() && following < s.rowCount) {
      next = prepare(following, reading.get(), std::move(written));
      if (end(following) < s.rowCount) reading = read(end(following));
    }
    if (QString error = writeBatch(lxw, sheet, from + 1, batch); !error.isEmpty()) return error;
    if (!batch.error.isEmpty()) return batch.error;
    written = std::move(batch);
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

  // The workbook is written into a new file that has no name until it is whole (`NewFile`), the
  // library's own temporary files in the system's temporary folder (made unnamed there), and
  // renamed over the target only then: a write cut short leaves nothing in the target's folder
  // (on a disk that makes no unnamed file, a hidden file only a kill or a power cut leaves).
  // Nothing there is removed but what this write made. A new file gets a new file's permissions,
  // a file replaced keeps its own; its folder is flushed to the disk before it is called saved.
  QString error;
  platform::NewFileWrite how;
  how.fill = [&](platform::NewFile& staging) {
    const QString tempName = staging.openablePath();
    Book book(*lxw, tempName);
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
    return error.isEmpty() ? 0 : EIO;
  };
  const platform::NewFileWritten written = platform::writeNewFile(target.absoluteFilePath(), how);
  if (written.failed == platform::NewFileWritten::Failed::Make) {
    return {false, QStringLiteral("无法在文件夹“%1”中写入文件：%2")
                       .arg(QDir::toNativeSeparators(folder), platform::systemErrorText(written.error))};
  }
  if (error.isEmpty() && written.failed == platform::NewFileWritten::Failed::SyncFolder) {
    return {false,
            QStringLiteral("工作簿已写好，但磁盘没有确认已保存（%1），断电后它可能会不见。")
                .arg(platform::systemErrorText(written.error)),
            true};
  }
  if (error.isEmpty() && !written.inPlace()) error = platform::systemErrorText(written.error);
  if (!error.isEmpty()) return {false, error};
  return {true, {}};
}

}  // namespace workbook
