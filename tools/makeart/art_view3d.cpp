// The 3D view's textures: sail cloths (jib, code zero, spinnaker, main) laid out on the sail
// mesh's (chord, height) coordinates, and the terrain's height ramp and plain ground.
#include <QRandomGenerator>

#include "art.h"

namespace {

// Cloth of a white sail: horizontal panels with seams, a faint weave, a tape along the luff
// and the leech, a few battens on the main.
QImage SailCloth(QColor cloth, QColor seam, int panels, int battens, bool numbers) {
  const int w = 256, h = 512;
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double n = TileFbm(x, y, 256, 8, 16, 3, 31);
      const double panel = double(y % (h / panels)) / (h / panels);
      const double shade = 0.96 + 0.05 * n - 0.03 * panel;
      img.setPixelColor(x, y, QColor::fromRgbF(std::fmin(1, cloth.redF() * shade),
                                               std::fmin(1, cloth.greenF() * shade),
                                               std::fmin(1, cloth.blueF() * shade)));
    }
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(seam, 2));
  for (int k = 1; k < panels; ++k) p.drawLine(0, k * h / panels, w, k * h / panels);
  p.setPen(QPen(seam.darker(115), 6));
  p.drawLine(3, 0, 3, h);          // luff tape
  p.drawLine(w - 3, 0, w - 3, h);  // leech tape
  p.setPen(QPen(QColor(200, 200, 200), 5));
  for (int b = 1; b <= battens; ++b) p.drawLine(w - 90, b * h / (battens + 1), w - 6, b * h / (battens + 1));
  if (numbers) {
    QFont f("DejaVu Sans", 44, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(30, 60, 130));
    p.save();
    p.translate(w / 2.0, h * 0.62);
    p.scale(1, -1);  // the mesh's v runs up the sail
    p.drawText(QRectF(-110, -40, 220, 80), Qt::AlignCenter, "TARV 7");
    p.restore();
  }
  return img;
}

QImage Spinnaker() {
  const int w = 256, h = 512;
  QImage img(w, h, QImage::Format_ARGB32);
  const QColor bands[] = {QColor(214, 40, 40), QColor(250, 250, 246), QColor(28, 70, 160),
                          QColor(250, 196, 30), QColor(214, 40, 40)};
  QPainter p(&img);
  for (int k = 0; k < 5; ++k) p.fillRect(QRectF(0, k * h / 5.0, w, h / 5.0 + 1), bands[k]);
  // Radial head panels: gores fanning from the head.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 0, 40), 2));
  for (int k = 1; k < 8; ++k) p.drawLine(QPointF(w / 2.0, h), QPointF(k * w / 8.0, 0));
  return img;
}

QImage TerrainRamp() {
  // Index = height: wet sand, beach, grass, forest, rock, snow.
  const int w = 256, h = 4;
  QImage img(w, h, QImage::Format_ARGB32);
  const struct {
    double at;
    QColor c;
  } stops[] = {{0.0, QColor(40, 70, 80)},    {0.10, QColor(120, 140, 120)},
               {0.13, QColor(214, 198, 150)}, {0.20, QColor(196, 184, 136)},
               {0.26, QColor(104, 142, 70)},  {0.50, QColor(58, 104, 50)},
               {0.72, QColor(110, 100, 88)},  {0.90, QColor(150, 146, 140)},
               {1.0, QColor(246, 246, 250)}};
  for (int x = 0; x < w; ++x) {
    const double t = double(x) / (w - 1);
    int i = 0;
    while (i + 2 < int(std::size(stops)) && t > stops[i + 1].at) ++i;
    const double k = (t - stops[i].at) / (stops[i + 1].at - stops[i].at);
    for (int y = 0; y < h; ++y) img.setPixelColor(x, y, Mix(stops[i].c, stops[i + 1].c, k));
  }
  return img;
}

QImage TerrainPlain() {
  QImage img(64, 4, QImage::Format_ARGB32);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 4; ++y)
      img.setPixelColor(x, y, Mix(QColor(92, 118, 70), QColor(120, 110, 84), x / 63.0));
  return img;
}

}  // namespace

bool DrawView3DTextures(const QString& dir) {
  return SavePicture(SailCloth(QColor(252, 251, 246), QColor(205, 200, 190), 7, 0, false), dir, "sailJib3d") &&
         SavePicture(SailCloth(QColor(236, 240, 246), QColor(150, 160, 190), 6, 0, false), dir, "sailCodeZero3d") &&
         SavePicture(Spinnaker(), dir, "sailSpinnaker3d") &&
         SavePicture(SailCloth(QColor(252, 251, 246), QColor(205, 200, 190), 9, 4, true), dir, "sailMain3d") &&
         SavePicture(TerrainRamp(), dir, "terrainRamp") && SavePicture(TerrainPlain(), dir, "terrainPlain");
}
