#pragma once
// What the user is told when a print job has ended well. The real printer's questions
// (print::askAboutPrinter: whether to send a job to a stopped printer) are asked through the
// prompts too, with No the default button; while a print waits for the print service, the window
// shows that it prints (print::setPrintWait).
#include <QString>

#include "platform/ui/prompts.h"

namespace print {
class Printer;
}

namespace ui {

// Shows the form's own closing text (may be empty) followed, when the job was written to a PDF
// file because the system has no printer, by where that file is, when the job went on the
// printer's default paper in place of the one chosen, by both papers, and when the printer stopped
// or dropped the job after taking it, by that and `kept` (print::endOfPrintText); shows nothing when
// there is nothing to say. Waits for the job's following to end, the window answering.
void tellPrintEnded(const print::Printer& printer, const QString& ownText, const QString& title,
                    Icon icon = Icon::Information, const QString& kept = QString());

}  // namespace ui
