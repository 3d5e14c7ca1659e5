#pragma once
// The program's web pages: one help page shipped with the program and kept in the application
// folder as help.html. The four addresses the program opens are sections of that page.
#include <QString>
#include <QUrl>

#include "data/files.h"

namespace app {

enum class Page {
  SidebarHelp,  // the sidebar's "帮    助"
  MenuHelp,     // the menu item "帮助" under "【帮助关于】"
  HomePage,     // the sidebar's "网上青禾" and the about box's link
  Navigation,   // the launcher "青禾导航"
};

inline constexpr const char* kHelpFile = data::kHelpPage;

// Writes the shipped help page into the application folder when it is not there (whole and on
// the disk, with a new file's permissions); a page that is there already (perhaps edited by the
// shop) is kept. "" when the page is there; otherwise what is so, in a sentence.
QString installHelpPage();
// The address of a page: the help file of the application folder with the page's section.
QUrl pageUrl(Page page);
// Opens a page in the desktop's browser (installing the help file first when it went missing).
// Where no browser can be started, the user is told where the page is.
void openPage(Page page);

}  // namespace app
