#pragma once
// Printed pages as data: ruled lines and text items at base positions in twips from the top-left
// corner of the printable area, drawn by one routine that adds the whole-print offsets of the
// print settings to every x and every y (both ends of every line included).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace print {
class Printer;
}

namespace shared {

struct PageRule {
  double x1, y1, x2, y2;
};

struct PageText {
  double x, y;
  double size;               // points; ignored for the company name (see companySize)
  QString literal;           // printed as it stands when `box` is empty
  QString box;               // the name of the form box whose text is printed
  bool companySize = false;  // printed at the company-name size of the print settings
};

struct PageLayout {
  std::vector<PageRule> rules;
  std::vector<PageText> texts;
};

// A fixed text.
inline PageText literalText(double x, double y, double size, const QString& text) {
  return PageText{x, y, size, text, QString()};
}
// The text of a form box.
inline PageText boxText(double x, double y, double size, const QString& box) {
  return PageText{x, y, size, QString(), box};
}

// Draws the rules, then the texts, in their order: for each text the current x and y are set to
// its base plus the offsets (worked out in double precision, handed over in single precision),
// then the font size, then the text is printed. Neither ends the document nor starts a page.
// `boxValue` gives the text of a box.
void drawPage(print::Printer& printer, const PageLayout& page, double offsetX, double offsetY,
              double companySize, const std::function<QString(const QString& box)>& boxValue);

}  // namespace shared

namespace shared {

// Adds the texts of note lines: line k (from 0) at y = firstY + step × k, its boxes at the
// column positions `xs` in order, all at `size` points.
void addLineTexts(PageLayout& page, const std::vector<double>& xs, double firstY, double step,
                  double size, const std::vector<QStringList>& lineBoxes);

}  // namespace shared
