#include "app/artwork.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/controls.h"

namespace app {
namespace {

const QColor kDeepGreen(38, 94, 62);
const QColor kSpruce(52, 120, 82);
const QColor kLightSpruce(120, 170, 130);

// A spruce: three stacked triangles on a short trunk, standing on (x, baseY).
void drawSpruce(QPainter& p, qreal x, qreal baseY, qreal height, const QColor& colour) {
  const qreal trunk = height * 0.12;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(110, 80, 50));
  p.drawRect(QRectF(x - height * 0.04, baseY - trunk, height * 0.08, trunk));
  p.setBrush(colour);
  const qreal crown = height - trunk;
  for (int tier = 0; tier < 3; ++tier) {
    const qreal bottom = baseY - trunk - tier * crown * 0.28;
    const qreal width = height * (0.62 - tier * 0.14);
    const qreal top = bottom - crown * (0.46 + tier * 0.04);
    QPainterPath path;
    path.moveTo(x, top);
    path.lineTo(x - width / 2, bottom);
    path.lineTo(x + width / 2, bottom);
    path.closeSubpath();
    p.drawPath(path);
  }
}

// The windows' own font family, so that drawing the pictures loads no further font file.
QFont titleFont(double points) {
  QFont f(ui::mapFontFamily("宋体"));
  f.setPointSizeF(points);
  return f;
}

// A vertical gradient, one solid row at a time (much cheaper than a gradient brush).
void fillRows(QPainter& p, const QRect& area, const QColor& top, const QColor& middle,
              const QColor& bottom) {
  const int rows = area.height();
  for (int y = 0; y < rows; ++y) {
    const double t = rows > 1 ? double(y) / (rows - 1) : 0;
    const QColor& a = t < 0.6 ? top : middle;
    const QColor& b = t < 0.6 ? middle : bottom;
    const double u = t < 0.6 ? t / 0.6 : (t - 0.6) / 0.4;
    const QColor c(int(a.red() + (b.red() - a.red()) * u),
                   int(a.green() + (b.green() - a.green()) * u),
                   int(a.blue() + (b.blue() - a.blue()) * u));
    p.fillRect(QRect(area.left(), area.top() + y, area.width(), 1), c);
  }
}

// Raise when the drawing of the background changes.
constexpr int kBackgroundVersion = 1;
constexpr quint32 kCacheMagic = 0x4c424731;  // "LBG1"

QString backgroundCacheFile() {
  // The font the family resolves to, asked at the windows' own size: the windows load that font
  // anyway, while the title's size would load one more just to be named (a scalable font resolves
  // alike at every size).
  const QFontInfo font(titleFont(9));
  const QByteArray key = QStringLiteral("%1|%2|%3|%4")
                             .arg(kBackgroundVersion)
                             .arg(QString::fromLatin1(qVersion()), font.family(), font.styleName())
                             .toUtf8();
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/qinghe-ledger/background-") +
         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
         QStringLiteral(".raw");
}

// The picture a cache file holds, or a null image when it holds none whole.
QImage readCachedPicture(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  QDataStream header(&in);
  quint32 magic = 0, width = 0, height = 0, format = 0;
  header >> magic >> width >> height >> format;
  if (header.status() != QDataStream::Ok || magic != kCacheMagic || width != 1024 ||
      height != 768 || format != QImage::Format_RGB32) {
    return {};
  }
  QImage image(int(width), int(height), QImage::Format_RGB32);
  const qint64 bytes = image.sizeInBytes();
  if (in.read(reinterpret_cast<char*>(image.bits()), bytes) != bytes || !in.atEnd()) return {};
  return image;
}

void writeCachedPicture(const QString& file, const QImage& image) {
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) return;
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return;
  QDataStream header(&out);
  header << kCacheMagic << quint32(image.width()) << quint32(image.height())
         << quint32(image.format());
  const qint64 bytes = image.sizeInBytes();
  if (header.status() != QDataStream::Ok ||
      out.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes) {
    out.cancelWriting();
    return;
  }
  if (!out.commit()) return;
  // Pictures an earlier version, font or Qt left are never read again.
  const QFileInfo written(file);
  const QDir folder = written.absoluteDir();
  for (const QString& old : folder.entryList({QStringLiteral("background-*.raw")}, QDir::Files)) {
    if (old != written.fileName()) QFile::remove(folder.filePath(old));
  }
}

}  // namespace

QPixmap cachedBackgroundPicture() {
  const QString file = backgroundCacheFile();
  if (!file.isEmpty()) {
    QImage cached = readCachedPicture(file);
    if (!cached.isNull()) return QPixmap::fromImage(std::move(cached));  // taken over, not copied
  }
  QPixmap picture = backgroundPicture();
  if (!file.isEmpty()) writeCachedPicture(file, picture.toImage().convertToFormat(QImage::Format_RGB32));
  return picture;
}

QPixmap backgroundPicture() {
  QPixmap pm(1024, 768);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);

  fillRows(p, pm.rect(), QColor(236, 246, 238), QColor(214, 235, 222), QColor(190, 220, 200));

  // Title band across the top.
  p.fillRect(QRect(0, 0, 1024, 86), kDeepGreen);
  p.fillRect(QRect(0, 83, 1024, 3), QColor(92, 150, 110));
  p.setPen(Qt::white);
  p.setFont(titleFont(24));
  p.drawText(QRect(130, 8, 600, 44), Qt::AlignLeft | Qt::AlignVCenter, "青禾云杉账本");
  p.setFont(titleFont(10));
  p.setPen(QColor(222, 240, 226));
  p.drawText(QRect(132, 52, 640, 24), Qt::AlignLeft | Qt::AlignVCenter,
             "客户 · 品名规格 · 库存 · 送货单 · 入库单 · 盘点 · 查询统计");
  p.drawPixmap(40, 13, logoPicture(60));

  // The sidebar's panel, behind the captions and the highlight bar.
  p.setPen(QPen(QColor(170, 200, 180), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(10.5, 104.5, 106, 358), 6, 6);

  // A row of spruces in the lower right corner.
  p.setBrush(QColor(160, 200, 170, 90));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(520, 470, 420, 120));
  const struct {
    qreal x, h;
    QColor c;
  } trees[] = {
      {600, 90, kLightSpruce}, {650, 130, kSpruce}, {700, 100, kLightSpruce},
      {745, 150, kDeepGreen},  {785, 110, kSpruce}, {830, 140, kLightSpruce},
      {875, 95, kSpruce},
  };
  for (const auto& t : trees) drawSpruce(p, t.x, 520, t.h, t.c);
  return pm;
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
