#pragma once
// The program's printer object. Positions are twips (1440 a inch) from the top-left corner of the
// printable area; the font size is in points. print() writes a text at the current position and
// then moves to the start of the next line (x = 0, y one line lower); newPage() moves to x = 0,
// y = 0 of the next page. endDoc() hands the job over. A job is one document: an operation after
// endDoc() draws nothing and counts as a failure. Failures are reported through the return values,
// failed() and lastError() (a Chinese text for the user).
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/print/paper_fit.h"

namespace print {

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void setCurrentX(double twips) = 0;
  virtual void setCurrentY(double twips) = 0;
  virtual double currentX() const = 0;
  virtual double currentY() const = 0;
  virtual void setFontSize(double points) = 0;
  virtual double fontSize() const = 0;
  virtual void setBold(bool bold) = 0;
  virtual bool bold() const = 0;
  virtual void print(const QString& text) = 0;
  virtual void line(double x1, double y1, double x2, double y2) = 0;
  // The page's extent in twips, for what is drawn from now on (this page and the next ones): a
  // page larger than the printable area is drawn smaller, so that all of it falls on the sheet.
  virtual void setPageExtent(double widthTwips, double heightTwips) = 0;
  // The printable area's width and height in twips, as a page of this job has it.
  virtual QSizeF printableArea() const = 0;
  virtual void newPage() = 0;
  // Ends the document and hands it to the printer; false when that failed.
  virtual bool endDoc() = 0;
  // Whether anything went wrong since the document began (a failed start counts).
  virtual bool failed() const = 0;
  virtual QString lastError() const = 0;
  // The PDF file the job was written to in place of a printer, because the system has none or
  // its print service cannot be reached; empty when the job went to a printer (or to a file that
  // was asked for).
  virtual QString fileInPlaceOfPrinter() const = 0;
  // Why there was no printer to print on, for the user (Chinese: "系统中没有打印机", "打印服务
  // 没有运行或连接不上"); meaningful while fileInPlaceOfPrinter() names a file.
  virtual QString whyInPlaceOfPrinter() const = 0;
  // Where the paper chosen (the user's or the queue's own) is one the printer cannot take and the
  // job went on its default paper instead: that, naming both papers, for the user (Chinese); empty
  // otherwise. Meaningful once the job ended well.
  virtual QString paperInPlaceOfChosen() const { return {}; }
  // What became of a job handed over to a printer in the seconds after, for the user: empty when
  // there is nothing to tell (it printed, or is printing); else the queue holds it or the printer
  // stopped it (it waits in the queue), or the printer dropped it, and why. Waits for the
  // following to end, the window answering.
  virtual QString jobFate() const { return {}; }
  // Whether the printer dropped the job after taking it (aborted or canceled it, so that nothing
  // came out): what jobFate() then tells. Waits as jobFate() does.
  virtual bool jobDropped() const { return false; }
  // After a failed endDoc(): whether the printer may print the job all the same (the document was
  // sent, its answer did not come, and the print service could not be asked about it after).
  virtual bool mayPrintAnyway() const { return false; }
  // After a failed endDoc(): the job stands at the print service without its whole document,
  // not canceled (the service could not be reached after its sending broke off). It cannot
  // print; a page that comes out all the same is void.
  virtual bool leftWithoutDocument() const { return false; }

  // Told the queue and the job's id as soon as the print service names the job, while endDoc()
  // hands the document over (on the thread that asks the service, not the window's): a record of
  // the print can then name its job before the print has ended. A job that goes to no queue
  // tells nothing.
  using JobNoted = std::function<void(const QString& queue, int job)>;
  void noteJobWith(JobNoted noted) { jobNoted_ = std::move(noted); }
  // Told the path of the file a print written to a file (a PDF in place of a printer) goes to,
  // before anything is written there: the file appears there whole or not at all.
  using FileNoted = std::function<void(const QString& path)>;
  void noteFileWith(FileNoted noted) { fileNoted_ = std::move(noted); }
  // The name its document goes to the print service under (its job keeps the print's name as
  // its title): unique to the print, it finds the job again where its id was lost
  // (print::askJobByDocument).
  void nameDocument(const QString& name) { documentName_ = name; }
  const QString& documentName() const { return documentName_; }
  // Which settings move this print as a whole, and their values now (paper_fit.h): what is told
  // of items beyond the printable area then names the value that would bring them in. A print
  // that names none (a report fitted to the paper) is told the items alone.
  virtual void setPrintMove(const PrintMove&) {}
  // What of the print lies beyond the printable area of its paper (PaperFit::told): which items,
  // by how much, and what would bring them in; empty when everything lies within it. The print
  // goes on as it is, cut there.
  virtual QString beyondPaper() const { return {}; }

  // Convenience: set x and y, then print.
  void printAt(double x, double y, const QString& text) {
    setCurrentX(x);
    setCurrentY(y);
    print(text);
  }

 protected:
  JobNoted jobNoted_;
  FileNoted fileNoted_;
  QString documentName_;
};

// One operation as the recording printer keeps it.
struct PrintOp {
  enum Kind { Text, Line, PageExtent, NewPage, EndDoc };
  Kind kind;
  double x = 0, y = 0;    // Text: the position; Line: the start; PageExtent: width and height
  double x2 = 0, y2 = 0;  // Line: the end
  double fontSize = 0;
  bool bold = false;
  QString text;
};

// Keeps every operation for tests; can be told to fail. print() moves y down by lineHeight() of
// the current font size. Starts at x = 0, y = 0, 9 points, not bold, like the real printer.
class RecordingPrinter : public Printer {
 public:
  std::vector<PrintOp> ops;
  // endDoc() records its operation, then fails.
  bool failOnEndDoc = false;
  // With failOnEndDoc, not empty: the failed job may print all the same (mayPrintAnyway()), and
  // its error (lastError()) says so in these words.
  QString mayPrintOnFailure;
  // The document cannot begin, as when the printer is unavailable: nothing is recorded,
  // failed() is true after the first operation and endDoc() returns false.
  bool failOnStart = false;
  // What printableArea() answers: a sheet of A4 with no unprintable margin, unless a test sets
  // another.
  QSizeF printable{11906, 16838};
  // What fileInPlaceOfPrinter() answers once the document has ended well, and why.
  QString writtenFile;
  QString writtenBecause = QStringLiteral("系统中没有打印机");
  // One line at the given font size: 1.2 × the size, in twips (20 twips a point).
  static double lineHeight(double points) { return points * 20 * 1.2; }

  void setCurrentX(double t) override;
  void setCurrentY(double t) override;
  double currentX() const override;
  double currentY() const override;
  void setFontSize(double p) override;
  double fontSize() const override;
  void setBold(bool b) override;
  bool bold() const override;
  void print(const QString& text) override;
  void line(double x1, double y1, double x2, double y2) override;
  void setPageExtent(double widthTwips, double heightTwips) override;
  QSizeF printableArea() const override { return printable; }
  void newPage() override;
  bool endDoc() override;
  bool failed() const override;
  QString lastError() const override;
  QString fileInPlaceOfPrinter() const override;
  QString whyInPlaceOfPrinter() const override { return writtenBecause; }
  bool mayPrintAnyway() const override {
    return ended_ && failOnEndDoc && !failOnStart && !mayPrintOnFailure.isEmpty();
  }
  // Measured by each text's character cells (textCells) and each line's ends, on `printable`.
  void setPrintMove(const PrintMove& move) override { fit_.setMove(move); }
  QString beyondPaper() const override;
  // The texts printed, in order.
  std::vector<QString> texts() const;

 private:
  double x_ = 0, y_ = 0, size_ = 9;
  bool bold_ = false;
  bool failed_ = false;
  bool ended_ = false;
  QString error_;
  double extentWidth_ = 0, extentHeight_ = 0;
  PaperFit fit_;
  // How much smaller the page extent is drawn (1: as it is), as the real printer draws it.
  double scale() const;
  // Whether an operation may be recorded; notes the failure when not.
  bool accept();
};

// The printer the forms print on. By default a fresh real printer for each job (the system's
// default printer, or a PDF under prints/ of the application folder when the system has none;
// see qtprinter.h, also for forcing PDF output); tests install a factory that hands out a
// recording printer. The job name is the document's title in the print queue.
std::unique_ptr<Printer> newJob(const QString& jobName);
using PrinterFactory = std::function<std::unique_ptr<Printer>(const QString& jobName)>;
void setPrinterFactory(PrinterFactory factory);  // nullptr restores the real printer

// What a form says when a job has ended well: its own text (may be empty), then, when the job
// was written to a PDF file in place of a printer, why and where that file is; when it went on
// the printer's default paper in place of the one chosen, that (paperInPlaceOfChosen()); when
// items lie beyond the printable area, those (beyondPaper()); when the queue holds the job, the
// printer stopped it or dropped it after taking it, that (jobFate()); and after the last of these three what the form
// keeps all the same (`kept`, e.g. "送货单已保存。", may be empty). Empty when there is nothing
// to say.
QString endOfPrintText(const Printer& printer, const QString& ownText, const QString& kept = QString());

// How a print that stores nothing opens what it says of a job that failed: `notPrinted`, its own
// words ("报表没有打印"), or, where the printer may print the job all the same
// (Printer::mayPrintAnyway), that it is not known whether it came out.
QString failedPrintOpening(bool mayHavePrinted, const QString& notPrinted);

// A question the real printer asks the user before it hands a job over (whether to send a job to
// a stopped queue, to wait there): true for yes. The forms' layer answers it through its prompts
// (platform/ui/print_end.h); until one is installed the answer is no, and the job fails.
using PrinterQuestion = std::function<bool(const QString& text, const QString& title)>;
void setPrinterQuestion(PrinterQuestion question);
bool askAboutPrinter(const QString& text, const QString& title);

}  // namespace print
