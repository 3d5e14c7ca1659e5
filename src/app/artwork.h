#pragma once
// The pictures of the main window and the about box, drawn at run time (no image files to ship
// or lose).
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <vector>

class QPainter;
class QRegion;

namespace app {

// The main window's background: 1024 x 768 pixels, drawn from the client area's top-left corner.
QPixmap backgroundPicture();

// The background as the main window's client area paints it, where it is to be seen: the solid
// parts (the colour rows, the title band) filled there, and the figures on them (the program's
// name and the line under it, the logo, the sidebar's panel, the spruces) copied from the
// picture's pixels where they stand, as an earlier start left them in the user's cache folder
// (drawn and left there when missing; read whole into memory, so that the file may change or be
// cut short while the program runs). A start so neither draws the titles (the font at two more
// sizes, every glyph rendered) nor holds the whole picture in memory (3 MB, dear to fill on a
// start), and no smoothed shape is drawn, which Qt would hand to its thread pool; what it paints
// is the picture's own pixels. The cache is named by what the figures depend on (the drawing's
// version, Qt's version, the font the family resolves to); a cache that cannot be read or
// written only costs the drawing.
class Background {
 public:
  Background();
  ~Background();
  // Paints the background over `region` of the painter's device (whose coordinates are the
  // picture's), one rectangle at a time; beyond the picture, the colour of its last row.
  void paint(QPainter& p, const QRegion& region) const;

  // The picture's pixels in the smallest rectangle around one group of figures.
  struct Piece {
    QPoint at;
    QImage pixels;
  };

 private:
  std::vector<Piece> pieces_;
};

// The about box's banner: 400 x 100 pixels.
QPixmap bannerPicture();
// The program's logo, `size` pixels square; also the windows' icon.
QPixmap logoPicture(int size = 32);

}  // namespace app
