#include "app/artwork.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QStandardPaths>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <vector>

#include "platform/filesteps.h"
#include "platform/filewrite.h"
#include "platform/pages.h"
#include "platform/ui/controls.h"

namespace app {
namespace {

const QColor kDeepGreen(38, 94, 62);
const QColor kSpruce(52, 120, 82);
const QColor kLightSpruce(120, 170, 130);

// A spruce's shapes: three stacked triangles on a short trunk, standing on (x, baseY).
struct Spruce {
  QRectF trunk;
  QPainterPath tiers[3];
  QRectF bounds() const {
    QRectF all = trunk;
    for (const QPainterPath& tier : tiers) all = all.united(tier.boundingRect());
    return all.adjusted(-1, -1, 1, 1);  // the edges' smoothing
  }
};

Spruce spruce(qreal x, qreal baseY, qreal height) {
  Spruce s;
  const qreal trunk = height * 0.12;
  s.trunk = QRectF(x - height * 0.04, baseY - trunk, height * 0.08, trunk);
  const qreal crown = height - trunk;
  for (int tier = 0; tier < 3; ++tier) {
    const qreal bottom = baseY - trunk - tier * crown * 0.28;
    const qreal width = height * (0.62 - tier * 0.14);
    const qreal top = bottom - crown * (0.46 + tier * 0.04);
    s.tiers[tier].moveTo(x, top);
    s.tiers[tier].lineTo(x - width / 2, bottom);
    s.tiers[tier].lineTo(x + width / 2, bottom);
    s.tiers[tier].closeSubpath();
  }
  return s;
}

void drawSpruce(QPainter& p, const Spruce& s, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(110, 80, 50));
  p.drawRect(s.trunk);
  p.setBrush(colour);
  for (const QPainterPath& tier : s.tiers) p.drawPath(tier);
}

void drawSpruce(QPainter& p, qreal x, qreal baseY, qreal height, const QColor& colour) {
  drawSpruce(p, spruce(x, baseY, height), colour);
}

// The windows' own font family, so that drawing the pictures loads no further font file.
QFont titleFont(double points) {
  QFont f(ui::mapFontFamily(ui::kSong));
  f.setPointSizeF(points);
  return f;
}

// --- the main window's background --------------------------------------------------------------

const QSize kBackgroundSize(1024, 768);
// Beyond the picture (a window larger than it): the colour of its last row.
const QColor kBeyondBackground(190, 220, 200);

// The colour of row y: a vertical gradient from the top over the middle (at 60%) to the bottom.
QColor rowColour(int y) {
  const QColor top(236, 246, 238), middle(214, 235, 222), bottom(190, 220, 200);
  const int rows = kBackgroundSize.height();
  const double t = double(y) / (rows - 1);
  const QColor& a = t < 0.6 ? top : middle;
  const QColor& b = t < 0.6 ? middle : bottom;
  const double u = t < 0.6 ? t / 0.6 : (t - 0.6) / 0.4;
  return QColor(int(a.red() + (b.red() - a.red()) * u), int(a.green() + (b.green() - a.green()) * u),
                int(a.blue() + (b.blue() - a.blue()) * u));
}

const QRect kTitleBand(0, 0, 1024, 86);
const QRectF kSidebarPanel(10.5, 104.5, 106, 358);
const QRectF kTreeShadow(520, 470, 420, 120);

struct Tree {
  Spruce shape;
  QColor colour;
};

const std::vector<Tree>& trees() {
  static const std::vector<Tree> row = [] {
    const struct {
      qreal x, h;
      QColor c;
    } places[] = {
        {600, 90, kLightSpruce}, {650, 130, kSpruce}, {700, 100, kLightSpruce},
        {745, 150, kDeepGreen},  {785, 110, kSpruce}, {830, 140, kLightSpruce},
        {875, 95, kSpruce},
    };
    std::vector<Tree> all;
    for (const auto& t : places) all.push_back({spruce(t.x, 520, t.h), t.c});
    return all;
  }();
  return row;
}

// The solid parts of the background, where they meet `area` (the painter clips to it): the colour
// rows (and beyond the picture its last colour), the title band and its lower edge.
void drawSolidParts(QPainter& p, const QRect& area) {
  const QRect picture(QPoint(0, 0), kBackgroundSize);
  if (!picture.contains(area)) p.fillRect(area, kBeyondBackground);
  const QRect rows = area & picture;
  for (int y = rows.top(); y <= rows.bottom(); ++y)
    p.fillRect(QRect(rows.left(), y, rows.width(), 1), rowColour(y));
  if (area.intersects(kTitleBand)) {
    p.fillRect(kTitleBand, kDeepGreen);
    p.fillRect(QRect(0, 83, 1024, 3), QColor(92, 150, 110));
  }
}

// The figures on them, each group within its own area: the titles on the title band (the
// program's name and the line under it, the font at two more sizes and every glyph rendered, and
// the logo), the sidebar's panel, and the row of spruces in the lower right corner with the
// shadow they stand on.
void drawFigures(QPainter& p) {
  p.setPen(Qt::white);
  p.setFont(titleFont(24));
  p.drawText(QRect(130, 8, 600, 44), Qt::AlignLeft | Qt::AlignVCenter, "青禾云杉账本");
  p.setFont(titleFont(10));
  p.setPen(QColor(222, 240, 226));
  p.drawText(QRect(132, 52, 640, 24), Qt::AlignLeft | Qt::AlignVCenter,
             "客户 · 品名规格 · 库存 · 送货单 · 入库单 · 盘点 · 查询统计");
  p.drawPixmap(40, 13, logoPicture(60));

  p.setPen(QPen(QColor(170, 200, 180), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(kSidebarPanel, 6, 6);

  p.setBrush(QColor(160, 200, 170, 90));
  p.setPen(Qt::NoPen);
  p.drawEllipse(kTreeShadow);
  for (const Tree& t : trees()) drawSpruce(p, t.shape, t.colour);
}

// The areas the groups of figures stay within.
std::vector<QRect> figureAreas() {
  QRectF spruces = kTreeShadow;
  for (const Tree& t : trees()) spruces = spruces.united(t.shape.bounds());
  return {kTitleBand, kSidebarPanel.toAlignedRect().adjusted(-1, -1, 1, 1),
          spruces.toAlignedRect().adjusted(-1, -1, 1, 1)};
}

QImage picture(bool withFigures) {
  QImage image(kBackgroundSize, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  drawSolidParts(p, image.rect());
  if (withFigures) drawFigures(p);
  return image;
}

// Raise when the drawing of the background changes.
constexpr int kBackgroundVersion = 2;
constexpr quint32 kCacheMagic = 0x4c424732;  // "LBG2"

// The cache holds the picture's pixels where the figures stand, named by what their drawing
// depends on.
QString backgroundCacheFile() {
  // The font the family resolves to, asked at the windows' own size: the windows load that font
  // anyway, while the title's size would load one more just to be named (a scalable font resolves
  // alike at every size). Its size in pixels follows the screen's resolution, as the titles do.
  const QFontInfo font(titleFont(9));
  const QByteArray key = QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(kBackgroundVersion)
                             .arg(QString::fromLatin1(qVersion()), font.family(), font.styleName())
                             .arg(font.pixelSize())
                             .toUtf8();
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/qinghe-ledger/background-") +
         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
         QStringLiteral(".raw");
}

// The pieces the cache file `file` holds, or false when it holds none whole. Their pixels are read
// into memory of the program's own (0.6 MB): pixels left in the file's mapped pages would end the
// program at the next paint should the file be cut short meanwhile.
bool readCachedPieces(const QString& file, std::vector<Background::Piece>* pieces) {
  QFile in(file);
  // Each read straight into its place: Qt's buffer would copy the pixels in small pieces, some
  // fifty times slower.
  if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  const qint64 size = in.size();
  const auto read = [&](void* to, qint64 length) {
    return in.read(static_cast<char*>(to), length) == length;
  };
  quint32 words[4];
  const auto readWords = [&](int count) {
    if (!read(words, count * 4)) return false;
    for (int i = 0; i < count; ++i) words[i] = qFromBigEndian(words[i]);
    return true;
  };
  if (!readWords(2) || words[0] != kCacheMagic || words[1] > 16) return false;
  const quint32 count = words[1];
  std::vector<Background::Piece> got;
  for (quint32 i = 0; i < count; ++i) {
    if (!readWords(4)) return false;
    const quint32 x = words[0], y = words[1], width = words[2], height = words[3];
    if (width == 0 || height == 0 || x + width > quint32(kBackgroundSize.width()) ||
        y + height > quint32(kBackgroundSize.height())) {
      return false;
    }
    const qint64 length = qint64(width) * height * 4;
    if (size - in.pos() < length) return false;
    QImage pixels(int(width), int(height), QImage::Format_RGB32);
    if (pixels.isNull() || pixels.sizeInBytes() != length) return false;
    // Its pages made before the read, in one call (a read into fresh memory would stop at each).
    platform::makePages(pixels.bits(), size_t(length));
    if (!read(pixels.bits(), length)) return false;
    got.push_back({QPoint(int(x), int(y)), std::move(pixels)});
  }
  // Nothing beyond the pieces (a file that grew is not one this program wrote).
  char beyond;
  if (in.pos() != size || in.read(&beyond, 1) != 0) return false;
  *pieces = std::move(got);
  return true;
}

void writeCachedPieces(const QString& file, const std::vector<Background::Piece>& pieces) {
  // Made as every folder the program makes: a cache in a folder a power cut took is only made again.
  if (!platform::makeFolder(QFileInfo(file).absolutePath()).there()) return;
  QByteArray bytes;
  {
    QDataStream header(&bytes, QIODevice::WriteOnly);
    header << kCacheMagic << quint32(pieces.size());
    for (const Background::Piece& piece : pieces) {
      header << quint32(piece.at.x()) << quint32(piece.at.y()) << quint32(piece.pixels.width())
             << quint32(piece.pixels.height());
      header.writeRawData(reinterpret_cast<const char*>(piece.pixels.constBits()),
                          int(piece.pixels.sizeInBytes()));
    }
  }
  if (!platform::replaceFile(file, bytes).isEmpty()) return;
  // Pictures an earlier version, font or Qt left are never read again.
  const QFileInfo written(file);
  const QDir folder = written.absoluteDir();
  for (const QString& old : folder.entryList({QStringLiteral("background-*.raw")}, QDir::Files)) {
    if (old != written.fileName()) QFile::remove(folder.filePath(old));
  }
}

// The smallest rectangle within `area` that holds every pixel in which a and b differ.
QRect differingPixels(const QImage& a, const QImage& b, const QRect& area) {
  const QRect within = area & a.rect();
  int left = within.right() + 1, top = within.bottom() + 1, right = -1, bottom = -1;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = within.left(); x <= within.right(); ++x) {
      if (rowA[x] == rowB[x]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QPixmap backgroundPicture() { return QPixmap::fromImage(picture(true)); }

Background::Background() {
  const QString file = backgroundCacheFile();
  if (!file.isEmpty() && readCachedPieces(file, &pieces_)) return;
  pieces_.clear();
  const QImage whole = picture(true);
  const QImage solid = picture(false);
  for (const QRect& area : figureAreas()) {
    const QRect changed = differingPixels(solid, whole, area);
    if (!changed.isEmpty()) pieces_.push_back({changed.topLeft(), whole.copy(changed)});
  }
  if (!file.isEmpty()) writeCachedPieces(file, pieces_);
}

Background::~Background() = default;

void Background::paint(QPainter& p, const QRegion& region) const {
  p.save();
  for (const QRect& r : region) {
    p.setClipRect(r);
    drawSolidParts(p, r);
    for (const Piece& piece : pieces_) {
      if (r.intersects(QRect(piece.at, piece.pixels.size()))) p.drawImage(piece.at, piece.pixels);
    }
  }
  p.restore();
}

QPixmap bannerPicture() {
  QPixmap pm(400, 100);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, 400, 0);
  band.setColorAt(0.0, kDeepGreen);
  band.setColorAt(1.0, QColor(120, 176, 136));
  p.fillRect(pm.rect(), band);
  p.drawPixmap(18, 18, logoPicture(64));
  p.setPen(Qt::white);
  p.setFont(titleFont(18));
  p.drawText(QRect(98, 14, 290, 40), Qt::AlignLeft | Qt::AlignVCenter, "青禾云杉账本");
  p.setFont(titleFont(9));
  p.setPen(QColor(226, 242, 230));
  p.drawText(QRect(100, 56, 290, 26), Qt::AlignLeft | Qt::AlignVCenter, "小商铺的进销存账本");
  for (int i = 0; i < 3; ++i)
    drawSpruce(p, 330 + i * 22, 96, 40 + i * 8, QColor(255, 255, 255, 70));
  return pm;
}

QPixmap logoPicture(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(245, 250, 240));
  p.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
  p.setBrush(QColor(200, 226, 150));
  p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
  drawSpruce(p, s / 2, s * 0.86, s * 0.72, kDeepGreen);
  return pm;
}

}  // namespace app
