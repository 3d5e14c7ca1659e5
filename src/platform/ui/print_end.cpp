#include "platform/ui/print_end.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "platform/print/aside.h"
#include "platform/print/printer.h"

namespace ui {
namespace {

// Shown when a print waits this long for the print service.
constexpr int kShowPrintingAfterMs = 300;

// What the printer asks before it hands a job over goes to the user through the prompts; No is
// the default button (a stopped printer's job is sent only when the user says so). While a print
// waits for the print service, the window goes on painting and answering the desktop, with a busy
// cursor and, after a moment, a small "正在打印…" over the middle of the active window; the user's
// input waits until the print has ended.
const bool kPrinterAsksTheUser = [] {
  print::setPrinterQuestion([](const QString& text, const QString& title) {
    return askYesNo(text, title, Answer::No, Icon::Warning);
  });
  print::setPrintWait([](const std::function<void()>& wait) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      wait();
      return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QLabel printing(QStringLiteral("正在打印…"));
    printing.setObjectName(QStringLiteral("printingNow"));
    printing.setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    printing.setAttribute(Qt::WA_ShowWithoutActivating);
    printing.setMargin(8);
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &printing, [&printing] {
      if (QWidget* window = QApplication::activeWindow()) {
        printing.adjustSize();
        printing.move(window->geometry().center() - printing.rect().center());
      }
      printing.show();
    });
    later.start(kShowPrintingAfterMs);
    wait();
    later.stop();
    printing.hide();
    QApplication::restoreOverrideCursor();
  });
  return true;
}();

}  // namespace

void tellPrintEnded(const print::Printer& printer, const QString& ownText, const QString& title,
                    Icon icon, const QString& kept) {
  const QString text = print::endOfPrintText(printer, ownText, kept);
  if (!text.isEmpty()) prompts().message(text, title, icon, Buttons::Ok, Answer::Ok);
}

}  // namespace ui
