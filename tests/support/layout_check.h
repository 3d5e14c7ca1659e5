#pragma once
// Layout checks for a shown form, in the fonts it is drawn with: every visible control lies on the
// form, no label draws outside its box, every button, option and check box caption fits, and no
// ruled line crosses a box or a button.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRadioButton>
#include <QStringList>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>
#include <gtest/gtest.h>

namespace testing_support {

// A caption as drawn: the "&" that marks an access key takes no room.
inline QString drawnCaption(QString caption) {
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return caption;
}

// What a caption needs beyond its text: a button's frame and margins, a check box's indicator.
inline int captionMargin(const QAbstractButton* b) {
  return qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b) ? 22 : 4;
}

// Whether `label` draws ink outside its own rectangle: drawn again in a rectangle twice as wide
// and high, the text must leave the added part empty.
inline bool spills(QLabel* label) {
  const QSize size = label->size();
  label->resize(size * 2);
  const QImage image = label->grab().toImage();
  label->resize(size);
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = counts.begin().key();
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.value() > counts[background]) background = it.key();
  auto ink = [&](QRgb p) {
    return std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
               std::abs(qBlue(p) - qBlue(background)) > 96;
  };
  const qreal ratio = image.width() / qreal(size.width() * 2);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((x >= size.width() * ratio || y >= size.height() * ratio) && ink(image.pixel(x, y)))
        return true;
  return false;
}

// Problems of one form: captions cut off, controls off the form.
inline QStringList layoutProblems(QWidget& form) {
  QStringList out;
  const QRect client = form.rect();
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || !w->isVisibleTo(&form))
      continue;
    const QString name = w->objectName();
    auto* label = qobject_cast<QLabel*>(w);
    // A picture is cut off at the form's edge by design.
    const bool picture = label && !label->pixmap().isNull();
    const QRect onForm(w->mapTo(&form, QPoint(0, 0)), w->size());
    if (!picture && !client.contains(onForm)) out << name + " lies off the form";
    if (label && !label->text().isEmpty() && (label->alignment() & Qt::AlignTop) &&
        (label->alignment() & Qt::AlignLeft) && spills(label))
      out << name + " is cut off";
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (QFontMetrics(b->font()).horizontalAdvance(drawnCaption(b->text())) + captionMargin(b) >
          b->width())
        out << name + " is too narrow for its caption";
    }
    // A ruled line separates fields: it crosses no box, button or option.
    if (auto* line = qobject_cast<QFrame*>(w);
        line && (line->frameShape() == QFrame::HLine || line->frameShape() == QFrame::VLine)) {
      for (QWidget* other : form.findChildren<QWidget*>()) {
        if (other->objectName().isEmpty() || !other->isVisibleTo(&form) ||
            !(qobject_cast<QLineEdit*>(other) || qobject_cast<QPlainTextEdit*>(other) ||
              qobject_cast<QAbstractButton*>(other)))
          continue;
        if (QRect(other->mapTo(&form, QPoint(0, 0)), other->size()).intersects(onForm))
          out << name + " crosses " + other->objectName();
      }
    }
  }
  return out;
}

// The same as a test expectation.
inline void expectTidyLayout(QWidget& form) {
  const QStringList found = layoutProblems(form);
  EXPECT_TRUE(found.isEmpty()) << form.objectName().toStdString() << ": "
                               << found.join("; ").toStdString();
}

// Every column of the grid is in view without scrolling sideways.
inline void expectColumnsInView(QTableView& grid) {
  int total = grid.verticalHeader()->isVisible() ? grid.verticalHeader()->width() : 0;
  for (int c = 0; c < grid.model()->columnCount(); ++c) total += grid.columnWidth(c);
  EXPECT_LE(total, grid.width() - 2 * grid.frameWidth()) << grid.objectName().toStdString();
}

}  // namespace testing_support
