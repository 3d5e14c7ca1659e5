// The floor of the start-up benchmark: a bare Qt main window of the ledger's size with a menu and
// a status bar, linked with Qt Widgets alone. Prints "painted" once its window is painted. With
// --chinese its menu and status bar speak Chinese in the ledger's font (Noto Serif CJK SC, 9 pt),
// so that the floor loads and draws the same font as the ledger.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdio>

#include "paint_watch.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool chinese = application.arguments().contains(QStringLiteral("--chinese"));
  if (chinese) QApplication::setFont(QFont(QStringLiteral("Noto Serif CJK SC"), 9));
  QMainWindow window;
  window.setWindowTitle(chinese ? QStringLiteral("窗口") : QStringLiteral("Qt"));
  window.menuBar()
      ->addMenu(chinese ? QStringLiteral("【文件】") : QStringLiteral("File"))
      ->addAction(chinese ? QStringLiteral("退出") : QStringLiteral("Exit"));
  window.menuBar()->addMenu(chinese ? QStringLiteral("【帮助】") : QStringLiteral("Help"));
  window.statusBar()->addWidget(
      new QLabel(chinese ? QStringLiteral("欢迎使用：请选择功能。") : QStringLiteral("Ready")), 1);
  window.setCentralWidget(new QWidget);
  // The ledger's client area, 11910 x 8220 twips at 15 twips a pixel, below the menu.
  window.resize(794, 548 + window.menuBar()->sizeHint().height());
  bench::showUntilPainted(window);
  std::printf("painted\n");
  std::fflush(stdout);
  return 0;
}
