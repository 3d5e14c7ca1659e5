#pragma once
// The PDF print queue that ./test sets up as the default printer (scripts/print-queue.sh): its
// PDFs arrive in $LEDGER_PDF_OUT (and $LEDGER_PDF_ANON for jobs without a user). Header only.
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <functional>

namespace testing_support {

// The folders the queue writes into; empty when there is no queue.
inline QStringList pdfQueueFolders() {
  QStringList folders;
  if (qEnvironmentVariableIsEmpty("LEDGER_PDF_OUT")) return folders;
  folders << qEnvironmentVariable("LEDGER_PDF_OUT");
  if (!qEnvironmentVariableIsEmpty("LEDGER_PDF_ANON"))
    folders << qEnvironmentVariable("LEDGER_PDF_ANON");
  return folders;
}

inline QStringList pdfsIn(const QStringList& folders) {
  QStringList files;
  for (const QString& folder : folders) {
    for (const QFileInfo& info : QDir(folder).entryInfoList({"*.pdf"}, QDir::Files))
      files << info.absoluteFilePath();
  }
  return files;
}

struct ArrivedPdf {
  QString file;
  QString text;  // its text without white space
};

// Waits (up to 90 s) for a PDF not in `before` whose text holds `marker`: other tests print into
// the same folders, so the job's file is the new one that holds it. Empty when none came.
inline ArrivedPdf waitForPdf(const QStringList& before, const QString& marker) {
  const QStringList folders = pdfQueueFolders();
  const QDeadlineTimer deadline(90 * 1000);
  while (!deadline.hasExpired()) {
    for (const QString& file : pdfsIn(folders)) {
      if (before.contains(file)) continue;
      QProcess pdftotext;
      pdftotext.start("pdftotext", {"-enc", "UTF-8", file, "-"});
      pdftotext.waitForFinished(30000);
      QString found = QString::fromUtf8(pdftotext.readAllStandardOutput());
      found.remove(QRegularExpression("\\s"));
      if (pdftotext.exitCode() == 0 && found.contains(marker)) return {file, found};
    }
    QThread::msleep(200);
  }
  return {};
}

// The name part of the queue's PDF of a job titled `title`: each byte of the title in UTF-8 as
// three octal digits, joined by "_" ("送" gives "351_200_201").
inline QString queuedFileTitle(const QString& title) {
  QStringList bytes;
  for (unsigned char c : title.toUtf8()) bytes << QString::number(c, 8).rightJustified(3, '0');
  return bytes.join('_');
}

// Waits (up to 90 s) for a file that `listing` gives, not in `before`, whose name begins with
// `prefix`; empty when none came.
inline QString waitForFile(const std::function<QStringList()>& listing, const QStringList& before,
                           const QString& prefix) {
  const QDeadlineTimer deadline(90 * 1000);
  while (!deadline.hasExpired()) {
    for (const QString& file : listing()) {
      if (!before.contains(file) && QFileInfo(file).fileName().startsWith(prefix)) return file;
    }
    QThread::msleep(200);
  }
  return {};
}

// Waits (up to 90 s) for a PDF not in `before` of the job titled `title`; empty when none came.
// (The queue turns the program's fonts into drawn glyphs, whose text does not always extract, so
// this finds a job by its title, not by its text.)
inline QString waitForJob(const QStringList& before, const QString& title) {
  return waitForFile([] { return pdfsIn(pdfQueueFolders()); }, before, queuedFileTitle(title) + "-job_");
}

// The number of pages of a PDF (0 when it cannot be read).
inline int pdfPages(const QString& file) {
  QProcess info;
  info.start("pdfinfo", {file});
  info.waitForFinished(30000);
  const QRegularExpressionMatch m =
      QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text of a PDF without white space.
inline QString pdfText(const QString& file) {
  QProcess pdftotext;
  pdftotext.start("pdftotext", {"-enc", "UTF-8", file, "-"});
  pdftotext.waitForFinished(30000);
  return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

}  // namespace testing_support
