#pragma once
// Layout checks for a shown form: every visible control lies inside the client area, and every
// button caption and every single-line label caption fits its control.
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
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

inline void expectTidyLayout(QWidget& form) {
  const QRect client = form.rect();
  for (QWidget* w : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isHidden() || w->objectName().isEmpty()) continue;
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(client.contains(w->geometry())) << "outside the form";
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      const int text = button->fontMetrics().horizontalAdvance(drawnCaption(button->text()));
      // Radio buttons and check boxes draw their indicator beside the text.
      const int room = qobject_cast<QAbstractButton*>(w)->inherits("QPushButton")
                           ? button->width() - 8
                           : button->width() - 20;
      EXPECT_LE(text, room) << "caption cut off: " << button->text().toStdString();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->wordWrap() || label->text().contains(QLatin1Char('\n'))) continue;
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
          << "caption cut off: " << label->text().toStdString();
    }
  }
}

// Every column of the grid is in view without scrolling sideways.
inline void expectColumnsInView(QTableView& grid) {
  int total = grid.verticalHeader()->isVisible() ? grid.verticalHeader()->width() : 0;
  for (int c = 0; c < grid.model()->columnCount(); ++c) total += grid.columnWidth(c);
  EXPECT_LE(total, grid.width() - 2 * grid.frameWidth()) << grid.objectName().toStdString();
}

}  // namespace testing_support
