#include "app/about.h"

#include <QLabel>

#include "app/artwork.h"
#include "app/helppage.h"

namespace app {

LEDGER_REGISTER_FORM(About, "about");

namespace {

// The home page's address as the link shows it: the page of the application folder and its
// section ("help.html#home"), the address its click opens.
QString homePageAddress() {
  const QUrl home = pageUrl(Page::HomePage);
  return home.fileName() + QLatin1Char('#') + home.fragment();
}

}  // namespace

About::About(QWidget* parent) : ui::Form(parent) {
  setWindowTitle("关于青禾云杉账本");
  ui::setWhiteBackground(*this);

  using ui::ControlRow;
  using ui::Kind;
  build({
      ControlRow(Kind::Label, "Image1", "", 0, 0, 6000, 1500),
      ControlRow(Kind::Label, "Image2", "", 120, 1560, 480, 480),
      ControlRow(Kind::Label, "lblTitle", "青禾云杉账本软件", 720, 1560, 1965, 240)
          .withFont({ui::kSong, 10.5, true}),
      ControlRow(Kind::Label, "lblVersion", "版本 1.1.0(20190106)", 720, 1920, 2085, 225),
      ControlRow(Kind::Label, "Label2", "网站：", 720, 2280, 615, 255),
      ControlRow(Kind::Label, "Label5", homePageAddress(), 1440, 2280, 1455, 255)
          .withFont({ui::kSong, 9, false, true})
          .colored("#0000ff"),
      ui::rule("Line1", 120, 2640, 5684, 2640),
      ControlRow(Kind::Button, "cmdOK", "确定", 4200, 3000, 1260, 345),
  });
  // As wide as the banner (400 pixels), which a narrower box would cut at its right end.
  setClientSize(6000, 3495);

  if (auto* banner = ctl<QLabel>("Image1")) banner->setPixmap(bannerPicture());
  if (auto* logo = ctl<QLabel>("Image2")) logo->setPixmap(logoPicture(32));
  if (QWidget* link = control("Label5")) link->setCursor(Qt::PointingHandCursor);
  onClick("Label5", [this] { Label5_Click(); });
  onClick("cmdOK", [this] { cmdOK_Click(); });
  setDefaultAndCancel("cmdOK");
}

void About::cmdOK_Click() { unload(); }

void About::Label5_Click() { openPage(Page::HomePage); }

}  // namespace app
