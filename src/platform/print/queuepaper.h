#pragma once
// The paper of a print queue as its printer description (the driver's file) has it: the papers it
// names, their sizes and printable areas, its default, and the sizes of one's own it takes. Read
// from the file's text alone; the print service is asked for the file elsewhere (cupsjob.h).
#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace print {

// The paper a job is laid out on and printed on. Sizes and the printable area in points, the
// area from the paper's top-left corner.
struct QueuePaper {
  QString pageSize;  // what the job names as PageSize: the queue's key, or "Custom.WxH" (points)
  QString media;     // what it names as media (a named paper only)
  QSizeF points;     // the paper's exact size; empty when unknown
  QRectF printable;  // the part of the paper the printer prints on
  // The paper chosen, as it was named, where the printer cannot take it (a size beyond its
  // limits, a size of one's own on a printer that takes none, a paper it does not have): this is
  // then the printer's default paper instead. Empty otherwise.
  QString unusable;
};

// The paper `chosen` (the PageSize or media value of the user's options or the queue's; empty:
// the description's default, *DefaultPageSize) as the queue's printer description `ppd` has it:
// a paper of the description by its key, by its size (a size name such as "iso_a4_210x297mm", to
// the point), or a custom size ("Custom.241x140mm", "Custom.9.5x5.5in", "Custom.683x397" in
// points, "custom_form_241x140mm") where the printer takes one (its printable area then within
// the hardware margins). One the printer cannot take gives its default paper (the description's
// default, else its default page region, else its first paper), `unusable` naming the one
// chosen. Empty points when it has no such paper.
QueuePaper paperInDescription(const QByteArray& ppd, const QString& chosen);

// A paper for the user (Chinese): its size in millimetres ("241 × 140 毫米"), after its name
// where the name is not a size ("Letter（215.9 × 279.4 毫米）"). `points` empty: the size the
// name gives, if any; the name alone when it gives none.
QString paperInWords(const QString& name, QSizeF points = {});

// The size a paper's name gives, in points: "Custom.WxH" with its unit (points without one), a
// size name ("iso_a4_210x297mm", "custom_form_241x140mm"), or a paper Qt knows by that name
// ("A4", "Legal"); empty for any other name.
QSizeF sizeInName(const QString& name);

}  // namespace print
