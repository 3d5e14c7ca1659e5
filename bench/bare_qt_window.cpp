// The floor of the start-up benchmark: a bare Qt main window of the ledger's size with a menu and
// a status bar, linked with Qt Widgets alone. Prints "painted" once its window is painted.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdio>

#include "paint_watch.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Qt"));
  window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
  window.menuBar()->addMenu(QStringLiteral("Help"));
  window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")), 1);
  window.setCentralWidget(new QWidget);
  // The ledger's client area, 11910 x 8220 twips at 15 twips a pixel, below the menu.
  window.resize(794, 548 + window.menuBar()->sizeHint().height());
  bench::showUntilPainted(window);
  std::printf("painted\n");
  std::fflush(stdout);
  return 0;
}
