#pragma once
// The pictures of the main window and the about box, drawn once at run time (no image files
// to ship or lose).
#include <QPixmap>

namespace app {

// The main window's background: 1024 x 768 pixels, drawn from the client area's top-left corner.
QPixmap backgroundPicture();
// The about box's banner: 400 x 100 pixels.
QPixmap bannerPicture();
// The program's logo, `size` pixels square; also the windows' icon.
QPixmap logoPicture(int size = 32);

}  // namespace app
