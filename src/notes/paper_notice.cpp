/*
 * Words the notice that a printed note is void. paperMarks collects the customer and the first
 * item, each shortened by cut, and voidPaperText sets them into the sentence for the case at hand.
 */
#include "notes/paper_notice.h"

#include <QStringList>

namespace notes {
namespace {

QString cut(const QString& text) {
  // The ellipsis counts towards the limit: 61 characters become the first 59 and "…", 60 in all.
  return text.size() <= kPaperMarkLength ? text : text.left(kPaperMarkLength - 1) + QStringLiteral("…");
}

// "（客户：张三，第一项：A01 螺丝）", or "" where the note names nothing to tell its paper by.
QString paperMarks(const Note& note) {
  QStringList marks;
  if (const QString customer = note.header.customer.simplified(); !customer.isEmpty()) {
    marks << QStringLiteral("客户：%1").arg(cut(customer));
  }
  if (!note.lines.empty()) {
    const NoteLine& first = note.lines.front();
    // White space is collapsed before the cut so that it doesn't use up the limit. Trimming
    // removes the joining blank where the number or the name is empty.
    const QString item = QStringList{cut(first.hh.simplified()), cut(first.savedName().simplified())}
                             .join(QLatin1Char(' '))
                             .trimmed();
    if (!item.isEmpty()) marks << QStringLiteral("第一项：%1").arg(item);
  }
  return marks.isEmpty() ? QString() : QStringLiteral("（%1）").arg(marks.join(QStringLiteral("，")));
}

}  // namespace

QString voidPaperText(VoidPaper when, const QString& name, const Note& note) {
  const QString marks = paperMarks(note);
  switch (when) {
    case VoidPaper::MayStillComeOut:
      return QStringLiteral("如果打印机之后仍打印出%1%2，那张作废，请丢掉。").arg(name, marks);
    case VoidPaper::MayHaveComeOut:
      return QStringLiteral("如果它已打印出来，那张%1作废，请丢掉。").arg(marks);
    case VoidPaper::CameOut:
      return QStringLiteral("这张打印的单据%1作废。").arg(marks);
  }
  return {};
}

}  // namespace notes
