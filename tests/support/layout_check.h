#pragma once
// Layout checks for a shown form, in the fonts it is drawn with: every visible control lies on the
// form, no label draws outside its box, every button, option and check box caption fits, no
// ruled line crosses a box or a button; and which controls overlap.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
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

inline bool isRule(const QWidget* w) {
  auto* line = qobject_cast<const QFrame*>(w);
  return line && !qobject_cast<const QLabel*>(w) &&
         (line->frameShape() == QFrame::HLine || line->frameShape() == QFrame::VLine);
}

// The part of a control that shows: a transparent label's text line (its box may reach further,
// empty), an option's or check box's indicator and caption; otherwise the whole control.
inline QRect shownRect(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w); l && !l->autoFillBackground() && l->pixmap().isNull() &&
                                            !l->wordWrap() && !l->text().isEmpty() &&
                                            (l->alignment() & Qt::AlignTop) &&
                                            (l->alignment() & Qt::AlignLeft)) {
    const QFontMetrics metrics(l->font());
    return QRect(l->pos(), QSize(std::min(l->width(), metrics.horizontalAdvance(l->text())),
                                 std::min(l->height(), metrics.height())));
  }
  if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w))
    return QRect(w->pos(), QSize(std::min(w->width(), w->sizeHint().width()), w->height()));
  return w->geometry();
}

// Controls of one parent (a form, a tab page, a frame) that overlap: each pair "A/B" once. Rules
// may meet rules; neighbours whose borders fall on one another (one pixel in common) do not
// count. `allowed` names the pairs that stand over one another on purpose ("Text5/Text6").
inline QStringList overlapProblems(QWidget& form, const QStringList& allowed = {}) {
  QStringList out;
  // The controls of the form's tables: named ones, and captions built without a name (told by
  // their text).
  QHash<QWidget*, QList<QWidget*>> byParent;
  auto nameOf = [](QWidget* w) {
    auto* label = qobject_cast<QLabel*>(w);
    return !w->objectName().isEmpty() || !label ? w->objectName() : "\"" + label->text() + "\"";
  };
  for (QWidget* w : form.findChildren<QWidget*>()) {
    auto* label = qobject_cast<QLabel*>(w);
    const bool caption = label && w->objectName().isEmpty() && !label->text().isEmpty() &&
                         qobject_cast<QWidget*>(w->parent()) &&
                         !w->parentWidget()->objectName().startsWith("qt_");
    if ((w->objectName().isEmpty() && !caption) || w->objectName().startsWith("qt_") ||
        !w->isVisibleTo(&form))
      continue;
    byParent[w->parentWidget()] << w;
  }
  for (const QList<QWidget*>& siblings : byParent) {
    for (int i = 0; i < siblings.size(); ++i) {
      for (int j = i + 1; j < siblings.size(); ++j) {
        QWidget* a = siblings[i];
        QWidget* b = siblings[j];
        if (isRule(a) && isRule(b)) continue;
        const QRect common = shownRect(a).intersected(shownRect(b));
        // Neighbours placed 15 twips into one another share a border.
        if (common.width() <= 1 || common.height() <= 1) continue;
        const QString pair = nameOf(a) + "/" + nameOf(b);
        if (allowed.contains(pair) || allowed.contains(nameOf(b) + "/" + nameOf(a))) continue;
        out << pair + " overlap";
      }
    }
  }
  return out;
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
    // A date box shows its whole date (the edit keeps two pixels on each side of its text).
    if (auto* d = qobject_cast<QDateEdit*>(w)) {
      const QLineEdit* edit = d->findChild<QLineEdit*>();
      if (edit && QFontMetrics(d->font()).horizontalAdvance(d->text()) + 4 > edit->contentsRect().width())
        out << name + " is too narrow for its date";
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (QFontMetrics(b->font()).horizontalAdvance(drawnCaption(b->text())) + captionMargin(b) >
          b->width())
        out << name + " is too narrow for its caption";
    }
    // A ruled line separates fields: it crosses no box, button or option, and no label with a
    // background of its own (which would hide that part of the rule).
    if (isRule(w)) {
      for (QWidget* other : form.findChildren<QWidget*>()) {
        if (other->objectName().isEmpty() || !other->isVisibleTo(&form)) continue;
        QRect area;
        if (qobject_cast<QLineEdit*>(other) || qobject_cast<QPlainTextEdit*>(other) ||
            qobject_cast<QAbstractButton*>(other)) {
          area = QRect(other->mapTo(&form, QPoint(0, 0)), other->size());
        } else if (auto* l = qobject_cast<QLabel*>(other);
                   l && (l->autoFillBackground() || l->styleSheet().contains("background"))) {
          area = QRect(other->mapTo(&form, QPoint(0, 0)), other->size());
        }
        if (area.intersects(onForm)) out << name + " crosses " + other->objectName();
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

// No two controls overlap but those `allowed` ("A/B").
inline void expectNoOverlaps(QWidget& form, const QStringList& allowed = {}) {
  const QStringList found = overlapProblems(form, allowed);
  EXPECT_TRUE(found.isEmpty()) << form.objectName().toStdString() << ": "
                               << found.join("; ").toStdString();
}

// Two controls that stand side by side without touching (not even by a border).
inline void expectApart(QWidget& form, const QString& a, const QString& b) {
  QWidget* first = form.findChild<QWidget*>(a);
  QWidget* second = form.findChild<QWidget*>(b);
  ASSERT_TRUE(first && second) << (a + "/" + b).toStdString();
  EXPECT_FALSE(QRect(first->mapTo(&form, QPoint()), first->size())
                   .intersects(QRect(second->mapTo(&form, QPoint()), second->size())))
      << form.objectName().toStdString() << ": " << (a + " touches " + b).toStdString();
}

// Every column of the grid is in view without scrolling sideways.
inline void expectColumnsInView(QTableView& grid) {
  int total = grid.verticalHeader()->isVisible() ? grid.verticalHeader()->width() : 0;
  for (int c = 0; c < grid.model()->columnCount(); ++c) total += grid.columnWidth(c);
  EXPECT_LE(total, grid.width() - 2 * grid.frameWidth()) << grid.objectName().toStdString();
}

}  // namespace testing_support
