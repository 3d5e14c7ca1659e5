#include "app/about.h"

#include <QLabel>

#include "app/artwork.h"
#include "app/helppage.h"

namespace app {

LEDGER_REGISTER_FORM(About, "about");

About::About(QWidget* parent) : ui::Form(parent) {
  setWindowTitle("关于青禾云杉账本");
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  using ui::Control;
  using ui::Kind;
  // clang-format off
  build({
      {.name = "Image1", .kind = Kind::Label, .left = 0, .top = 0, .width = 6000, .height = 1500},
      {.name = "Image2", .kind = Kind::Label, .left = 120, .top = 1560, .width = 480, .height = 480},
      {.name = "lblTitle", .kind = Kind::Label, .caption = "青禾云杉账本软件", .left = 720,
       .top = 1560, .width = 1965, .height = 240, .font = {"宋体", 10.5, true}},
      {.name = "lblVersion", .kind = Kind::Label, .caption = "版本 1.1.0(20190106)", .left = 720,
       .top = 1920, .width = 2085, .height = 225},
      {.name = "Label2", .kind = Kind::Label, .caption = "网站：", .left = 720, .top = 2280,
       .width = 615, .height = 255},
      {.name = "Label5", .kind = Kind::Label, .caption = "青禾云杉主页", .left = 1440, .top = 2280,
       .width = 1455, .height = 255, .font = {"宋体", 9, false, true}, .color = "#0000ff"},
      {.name = "Line1", .kind = Kind::HLine, .left = 120, .top = 2640, .width = 5564, .height = 15,
       .color = "#808080"},
      {.name = "cmdOK", .kind = Kind::Button, .caption = "确定", .left = 4200, .top = 3000,
       .width = 1260, .height = 345},
  });
  // clang-format on
  setClientSize(5880, 3495);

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
