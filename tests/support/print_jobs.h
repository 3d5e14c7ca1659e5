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
    print::setPrinterFactory([this](const QString&) {
      jobs_.push_back(std::make_unique<print::RecordingPrinter>());
      jobs_.back()->failOnEndDoc = fail_;
      return std::make_unique<Kept>(*jobs_.back());
    });
  }
  ~PrintJobs() { print::setPrinterFactory(nullptr); }
  PrintJobs(const PrintJobs&) = delete;
  PrintJobs& operator=(const PrintJobs&) = delete;

  // Whether the jobs started from now on fail when their document ends.
  void failFromNow(bool fail) { fail_ = fail; }
  bool empty() const { return jobs_.empty(); }
  size_t size() const { return jobs_.size(); }
  print::RecordingPrinter& at(size_t i) { return *jobs_.at(i); }
  // The last job; an empty one when nothing was printed.
  print::RecordingPrinter& last() { return jobs_.empty() ? none_ : *jobs_.back(); }

 private:
  // Hands every operation on to the kept recording printer.
  class Kept : public print::Printer {
   public:
    explicit Kept(print::RecordingPrinter& r) : r_(r) {}
    void setCurrentX(double t) override { r_.setCurrentX(t); }
    void setCurrentY(double t) override { r_.setCurrentY(t); }
    double currentX() const override { return r_.currentX(); }
    double currentY() const override { return r_.currentY(); }
    void setFontSize(double p) override { r_.setFontSize(p); }
    double fontSize() const override { return r_.fontSize(); }
    void setBold(bool b) override { r_.setBold(b); }
    bool bold() const override { return r_.bold(); }
    void print(const QString& text) override { r_.print(text); }
    void line(double x1, double y1, double x2, double y2) override { r_.line(x1, y1, x2, y2); }
    void setPageExtent(double w, double h) override { r_.setPageExtent(w, h); }
    void newPage() override { r_.newPage(); }
    bool endDoc() override { return r_.endDoc(); }
    bool failed() const override { return r_.failed(); }
    QString lastError() const override { return r_.lastError(); }

   private:
    print::RecordingPrinter& r_;
  };

  std::vector<std::unique_ptr<print::RecordingPrinter>> jobs_;
  print::RecordingPrinter none_;
  bool fail_ = false;
};

}  // namespace testing_support
