#pragma once
// The pictures of the main window and the about box, drawn once at run time (no image files
// to ship or lose).
#include <QPixmap>

namespace app {

// The main window's background: 1024 x 768 pixels, drawn from the client area's top-left corner.
QPixmap backgroundPicture();
// The same picture, read from the user's cache folder where an earlier start left it (drawn and
// left there otherwise): a start then draws no text and no shape of it. The cache is named by
// what the drawing depends on (its version, Qt's version, the font it resolves to), so a change
// of any of them draws afresh; a cache that cannot be read or written only costs the drawing.
QPixmap cachedBackgroundPicture();
// The about box's banner: 400 x 100 pixels.
QPixmap bannerPicture();
// The program's logo, `size` pixels square; also the windows' icon.
QPixmap logoPicture(int size = 32);

}  // namespace app
