#include "platform/ui/print_end.h"

#include "platform/print/printer.h"

namespace ui {
namespace {

// What the printer asks before it hands a job over goes to the user through the prompts; No is
// the default button (a stopped printer's job is sent only when the user says so).
const bool kPrinterAsksTheUser = [] {
  print::setPrinterQuestion([](const QString& text, const QString& title) {
    return askYesNo(text, title, Answer::No, Icon::Warning);
  });
  return true;
}();

}  // namespace

void tellPrintEnded(const print::Printer& printer, const QString& ownText, const QString& title,
                    Icon icon) {
  const QString text = print::endOfPrintText(printer, ownText);
  if (!text.isEmpty()) prompts().message(text, title, icon, Buttons::Ok, Answer::Ok);
}

}  // namespace ui
