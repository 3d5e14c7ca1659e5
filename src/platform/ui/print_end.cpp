#include "platform/ui/print_end.h"

#include "platform/print/printer.h"

namespace ui {

void tellPrintEnded(const print::Printer& printer, const QString& ownText, const QString& title,
                    Icon icon) {
  const QString text = print::endOfPrintText(printer, ownText);
  if (!text.isEmpty()) prompts().message(text, title, icon, Buttons::Ok, Answer::Ok);
}

}  // namespace ui
