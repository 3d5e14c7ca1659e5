#pragma once
// Every print job of a test, kept: while a PrintJobs lives, each job a form starts prints on a
// recording printer that outlives the job (forms drop their printer as soon as the job ends), so
// a test reads the operations of any job afterwards. Header only: each test file is its own
// program.
#include <QString>
#include <memory>
#include <vector>

#include "platform/print/printer.h"

namespace testing_support {

class PrintJobs {
 public:
  PrintJobs() {
    print::setPrinterFactory([this](const QString& name) {
      jobs_.push_back(std::make_unique<print::RecordingPrinter>());
      jobs_.back()->failOnEndDoc = fail_;
      jobs_.back()->mayPrintOnFailure = mayPrint_;
      jobs_.back()->writtenFile = writtenFile_;
      return std::make_unique<Kept>(*jobs_.back(), also_ ? also_(name) : nullptr);
    });
  }
  ~PrintJobs() { print::setPrinterFactory(nullptr); }
  PrintJobs(const PrintJobs&) = delete;
  PrintJobs& operator=(const PrintJobs&) = delete;

  // Whether the jobs started from now on fail when their document ends; with `mayPrint`, such a
  // failed job may print all the same (its hand-over unknown), saying so in these words.
  void failFromNow(bool fail, const QString& mayPrint = {}) {
    fail_ = fail;
    mayPrint_ = mayPrint;
  }
  // The jobs started from now on say they were written to this PDF file in place of a printer.
  void writeInPlaceOfPrinter(const QString& file) { writtenFile_ = file; }
  // The jobs started from now on also print every operation on a printer of this factory (none:
  // nullptr), which answers for the job's end, failure and printable area.
  void alsoPrintOn(print::PrinterFactory factory) { also_ = std::move(factory); }
  bool empty() const { return jobs_.empty(); }
  size_t size() const { return jobs_.size(); }
  print::RecordingPrinter& at(size_t i) { return *jobs_.at(i); }
  // The last job; an empty one when nothing was printed.
  print::RecordingPrinter& last() { return jobs_.empty() ? none_ : *jobs_.back(); }

 private:
  // Hands every operation on to the kept recording printer, and to a second printer if any.
  class Kept : public print::Printer {
   public:
    Kept(print::RecordingPrinter& r, std::unique_ptr<print::Printer> also)
        : r_(r), also_(std::move(also)) {}
    void setCurrentX(double t) override { each([t](print::Printer& p) { p.setCurrentX(t); }); }
    void setCurrentY(double t) override { each([t](print::Printer& p) { p.setCurrentY(t); }); }
    double currentX() const override { return r_.currentX(); }
    double currentY() const override { return r_.currentY(); }
    void setFontSize(double s) override { each([s](print::Printer& p) { p.setFontSize(s); }); }
    double fontSize() const override { return r_.fontSize(); }
    void setBold(bool b) override { each([b](print::Printer& p) { p.setBold(b); }); }
    bool bold() const override { return r_.bold(); }
    void print(const QString& text) override { each([&text](print::Printer& p) { p.print(text); }); }
    void line(double x1, double y1, double x2, double y2) override {
      each([=](print::Printer& p) { p.line(x1, y1, x2, y2); });
    }
    void setPageExtent(double w, double h) override {
      each([=](print::Printer& p) { p.setPageExtent(w, h); });
    }
    QSizeF printableArea() const override { return answering().printableArea(); }
    void newPage() override { each([](print::Printer& p) { p.newPage(); }); }
    bool endDoc() override {
      const bool recorded = r_.endDoc();
      if (also_ && jobNoted_) also_->noteJobWith(jobNoted_);
      if (also_) also_->nameDocument(documentName_);
      return (also_ ? also_->endDoc() : true) && recorded;
    }
    bool failed() const override { return r_.failed() || (also_ && also_->failed()); }
    QString lastError() const override {
      return also_ && also_->failed() ? also_->lastError() : r_.lastError();
    }
    QString fileInPlaceOfPrinter() const override { return answering().fileInPlaceOfPrinter(); }
    QString paperInPlaceOfChosen() const override { return answering().paperInPlaceOfChosen(); }
    QString whyInPlaceOfPrinter() const override { return answering().whyInPlaceOfPrinter(); }
    QString jobFate() const override { return answering().jobFate(); }
    bool jobDropped() const override { return answering().jobDropped(); }
    bool leftWithoutDocument() const override {
      return also_ && also_->failed() ? also_->leftWithoutDocument() : r_.leftWithoutDocument();
    }
    void setPrintMove(const print::PrintMove& m) override { each([&m](print::Printer& p) { p.setPrintMove(m); }); }
    QString beyondPaper() const override { return answering().beyondPaper(); }
    bool mayPrintAnyway() const override {
      return also_ && also_->failed() ? also_->mayPrintAnyway() : r_.mayPrintAnyway();
    }

   private:
    template <class Op>
    void each(Op op) {
      op(r_);
      if (also_) op(*also_);
    }
    const print::Printer& answering() const { return also_ ? *also_ : r_; }
    print::RecordingPrinter& r_;
    std::unique_ptr<print::Printer> also_;
  };

  std::vector<std::unique_ptr<print::RecordingPrinter>> jobs_;
  print::RecordingPrinter none_;
  bool fail_ = false;
  QString mayPrint_;
  QString writtenFile_;
  print::PrinterFactory also_;
};

}  // namespace testing_support
