// The sea textures (tileable), the two boat pictures and the wake frames.
#include <QLinearGradient>
#include <QRadialGradient>

#include <vector>

#include "art.h"

namespace {
constexpr int kSeaSize = 1024;  // 10 px a metre on a 100 m tile: 1:1 at the default zoom

// The photo-like sea: long swell, wind ripples across it (crests run east-west), soft glints and
// a few small whitecaps. Every noise is periodic over the tile, so the copies join seamlessly.
QImage PhotoSea() {
  QImage img(kSeaSize, kSeaSize, QImage::Format_RGB32);
  const QColor deep(6, 36, 58), mid(16, 72, 96), light(40, 106, 124), glint(170, 206, 214);
  for (int y = 0; y < kSeaSize; ++y) {
    for (int x = 0; x < kSeaSize; ++x) {
      const double swell = TileFbm(x, y, kSeaSize, 2, 4, 3, 11);
      const double ripple = TileFbm(x, y, kSeaSize, 8, 24, 3, 23);
      const double fine = TileFbm(x, y, kSeaSize, 48, 128, 2, 37);
      const double h = 0.45 * swell + 0.33 * ripple + 0.22 * fine;
      QColor c = h < 0.5 ? Mix(deep, mid, (h - 0.25) / 0.25) : Mix(mid, light, (h - 0.5) / 0.2);
      // Crests: thin bright lines where a ridged noise peaks, stronger on the swell's tops.
      const double r = 1 - std::fabs(2 * TileFbm(x, y, kSeaSize, 12, 72, 2, 61) - 1);
      const double gust = TileFbm(x, y, kSeaSize, 3, 3, 2, 71);  // patches of stronger wind
      const double crest = std::pow(r, 16) * (0.2 + swell) * std::fmax(0, gust - 0.35) * 2.2;
      c = Mix(c, glint, std::fmin(0.35, crest * 0.8));
      // Rare small whitecaps on the highest ripples.
      const double caps = TileFbm(x, y, kSeaSize, 16, 24, 2, 51);
      if (caps > 0.8 && fine > 0.62) {
        c = Mix(c, QColor(225, 238, 240), std::fmin(0.45, (caps - 0.8) * 5));
      }
      img.setPixel(x, y, c.rgb());
    }
  }
  return img;
}

// The cartoon sea: flat friendly blue with white wave smiles, drawn wrapped so that it tiles.
QImage CartoonSea() {
  QImage img(kSeaSize, kSeaSize, QImage::Format_RGB32);
  const QColor a(34, 128, 196), b(58, 160, 222);
  for (int y = 0; y < kSeaSize; ++y) {
    for (int x = 0; x < kSeaSize; ++x) {
      const double n = TileFbm(x, y, kSeaSize, 2, 2, 2, 7);
      img.setPixel(x, y, Mix(a, b, (n - 0.3) * 2.2).rgb());
    }
  }
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double kPx = kSeaSize / 512.0;  // the strokes were designed on a 512 px tile
  const int cells = 6;
  const double cell = double(kSeaSize) / cells;
  unsigned seed = 12345;
  auto rnd = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const double cx = (i + 0.2 + 0.6 * rnd()) * cell, cy = (j + 0.2 + 0.6 * rnd()) * cell;
      const double w = 26 + 22 * rnd();
      const bool small = rnd() < 0.4;
      for (int ox = -1; ox <= 1; ++ox) {
        for (int oy = -1; oy <= 1; ++oy) {
          const QPointF c(cx + ox * kSeaSize, cy + oy * kSeaSize);
          QPainterPath wave;
          const double s = (small ? 0.6 : 1.0) * kPx;
          wave.moveTo(c + QPointF(-w * s, 0));
          wave.quadTo(c + QPointF(-w * s / 2, 9 * s), c + QPointF(0, 0));
          wave.quadTo(c + QPointF(w * s / 2, 9 * s), c + QPointF(w * s, 0));
          p.setPen(QPen(QColor(20, 90, 150, 90), 5 * s, Qt::SolidLine, Qt::RoundCap));
          p.drawPath(wave.translated(0, 2 * kPx));
          p.setPen(QPen(QColor(235, 248, 255, 210), 3.2 * s, Qt::SolidLine, Qt::RoundCap));
          p.drawPath(wave);
        }
      }
    }
  }
  return img;
}

// The hull outline in picture pixels: 4 x 10 m at 40 px/m, bow up, smoothed through the corners
// of the physics polygon.
QPainterPath HullPath(double inset) {
  const double k = 40;
  auto P = [&](double x, double y) {
    return QPointF(80 + x * (k - inset / 2.5), 200 - y * (k - inset / 5));
  };
  QPainterPath path;
  path.moveTo(P(0, 5));
  path.cubicTo(P(0.9, 4.2), P(2.0, 1.8), P(2.0, 0));
  path.cubicTo(P(2.0, -2.0), P(1.8, -3.8), P(1.6, -5));
  path.lineTo(P(-1.6, -5));
  path.cubicTo(P(-1.8, -3.8), P(-2.0, -2.0), P(-2.0, 0));
  path.cubicTo(P(-2.0, 1.8), P(-0.9, 4.2), P(0, 5));
  path.closeSubpath();
  return path;
}

QImage PhotoBoat() {
  QImage img(160, 400, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Soft shadow on the water.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawPath(HullPath(0).translated(4, 5));
  // Gelcoat hull, rounded by light from the upper left.
  QLinearGradient hullGrad(0, 0, 160, 0);
  hullGrad.setColorAt(0, QColor(205, 210, 214));
  hullGrad.setColorAt(0.35, QColor(250, 250, 250));
  hullGrad.setColorAt(1, QColor(170, 176, 182));
  p.setBrush(hullGrad);
  p.setPen(QPen(QColor(90, 96, 104), 1.5));
  p.drawPath(HullPath(0));
  // Teak deck inside the toe rail.
  const QPainterPath deck = HullPath(9);
  p.setPen(QPen(QColor(210, 210, 205), 2.5));
  p.setBrush(QColor(168, 122, 74));
  p.drawPath(deck);
  p.save();
  p.setClipPath(deck);
  p.setPen(QPen(QColor(120, 82, 46, 150), 1));
  for (int x = 12; x < 160; x += 7) p.drawLine(x, 0, x, 400);
  p.restore();
  // Cabin top, white with a grey non-slip panel, hatches and portlights.
  QPainterPath cabin;
  cabin.addRoundedRect(QRectF(44, 118, 72, 140), 22, 22);
  QLinearGradient cabinGrad(44, 0, 116, 0);
  cabinGrad.setColorAt(0, QColor(225, 228, 230));
  cabinGrad.setColorAt(0.4, QColor(252, 252, 252));
  cabinGrad.setColorAt(1, QColor(196, 200, 204));
  p.setBrush(cabinGrad);
  p.setPen(QPen(QColor(120, 126, 132), 1.2));
  p.drawPath(cabin);
  p.setBrush(QColor(212, 214, 210));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(54, 132, 52, 108), 12, 12);
  p.setBrush(QColor(60, 80, 96, 220));
  p.setPen(QPen(QColor(160, 166, 172), 1.5));
  p.drawRoundedRect(QRectF(66, 140, 28, 24), 4, 4);  // fore hatch
  p.drawRoundedRect(QRectF(68, 206, 24, 20), 4, 4);  // companionway hatch
  p.setBrush(QColor(40, 56, 70));
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    p.drawRoundedRect(QRectF(46, 160 + i * 26, 5, 16), 2, 2);
    p.drawRoundedRect(QRectF(109, 160 + i * 26, 5, 16), 2, 2);
  }
  // Cockpit: seats and sole, with the helm area.
  QPainterPath cockpit;
  cockpit.addRoundedRect(QRectF(42, 266, 76, 106), 14, 14);
  p.setBrush(QColor(140, 100, 62));
  p.setPen(QPen(QColor(230, 230, 228), 3));
  p.drawPath(cockpit);
  p.setBrush(QColor(96, 66, 40));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(60, 276, 40, 90), 8, 8);
  p.setPen(QPen(QColor(70, 70, 74), 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(80, 350), 13, 13);  // wheel
  p.drawLine(QPointF(67, 350), QPointF(93, 350));
  // Stainless pulpit, lifelines and stanchions.
  p.setPen(QPen(QColor(200, 206, 212), 1.6));
  QPainterPath pulpit;
  pulpit.moveTo(66, 54);
  pulpit.quadTo(80, 14, 94, 54);
  p.drawPath(pulpit);
  const QPainterPath life = HullPath(5);
  p.setPen(QPen(QColor(215, 220, 225, 200), 1));
  p.drawPath(life);
  p.setBrush(QColor(150, 156, 162));
  p.setPen(Qt::NoPen);
  for (double t = 0.08; t < 0.95; t += 0.09) {
    const QPointF a = life.pointAtPercent(t);
    p.drawEllipse(a, 2, 2);
  }
  // Mast step and winches.
  p.setBrush(QColor(80, 84, 90));
  p.drawEllipse(QPointF(80, 128), 6, 6);
  p.setBrush(QColor(170, 176, 182));
  for (double x : {50.0, 110.0}) p.drawEllipse(QPointF(x, 282), 6, 6);
  return img;
}

QImage CartoonBoat() {
  QImage img(160, 400, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 40, 80, 70));
  p.drawPath(HullPath(0).translated(5, 6));
  p.setBrush(QColor(228, 62, 52));
  p.setPen(QPen(QColor(40, 24, 30), 4));
  p.drawPath(HullPath(2));
  p.setBrush(QColor(255, 214, 92));
  p.setPen(QPen(QColor(40, 24, 30), 2.5));
  p.drawPath(HullPath(16));
  p.setBrush(QColor(255, 255, 255));
  p.drawRoundedRect(QRectF(48, 120, 64, 134), 26, 26);
  p.setBrush(QColor(80, 180, 240));
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(80, 150 + i * 36), 9, 9);
  p.setBrush(QColor(70, 150, 220));
  p.drawRoundedRect(QRectF(50, 268, 60, 96), 16, 16);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(80, 340), 12, 12);
  p.setBrush(QColor(40, 24, 30));
  p.drawEllipse(QPointF(80, 128), 6, 6);
  // A white highlight on the bow, the cartoon's shine.
  p.setPen(QPen(QColor(255, 255, 255, 200), 4, Qt::SolidLine, Qt::RoundCap));
  QPainterPath shine;
  shine.moveTo(58, 70);
  shine.quadTo(64, 52, 74, 40);
  p.drawPath(shine);
  return img;
}

// The wake: 9 frames of 8 x 20 m at 8 px/m, the hull's centre at the frame's centre (bow 40 px
// above it, stern 40 px below). Two bow waves fanning out and fading aft, and a foamy trail from
// the stern that runs aft frame by frame.
QImage Wake() {
  return MakeStrip(9, 64, 160, [](QPainter& p, int, double t) {
    // Bow waves as chains of foam dabs, thinner and fainter with distance from the bow.
    p.setPen(Qt::NoPen);
    for (int side : {-1, 1}) {
      for (int i = 0; i < 40; ++i) {
        const double u = i / 40.0;
        const double y = -40 + u * 118;
        const double x = side * (3 + 26 * std::pow(u, 0.7));
        const double wob = std::sin(u * 30 + t * kTau) * 0.8;
        p.setBrush(QColor(255, 255, 255, int(170 * std::pow(1 - u, 1.4) + 10)));
        p.drawEllipse(QPointF(x + wob, y), 2.4 * (1 - u) + 0.8, 1.6);
      }
    }
    // The trail behind the stern: foam blobs running aft and spreading.
    for (int i = 0; i < 16; ++i) {
      const double u = std::fmod(i / 16.0 + t, 1.0);  // 0 at the stern, 1 at the bottom edge
      const double y = 38 + u * 42;
      const double spread = 2.5 + u * 8;
      const double x = std::sin(i * 2.3) * spread;
      const double r = 1.6 + (1 - u) * 3;
      p.setBrush(QColor(255, 255, 255, int(150 * (1 - u) + 20)));
      p.drawEllipse(QPointF(x, y), r, r * 0.8);
    }
  });
}
}  // namespace

bool DrawSeaTextures(const QString& dir) {
  return SavePicture(PhotoSea(), dir, "seaPhoto") && SavePicture(CartoonSea(), dir, "seaCartoon") &&
         SavePicture(PhotoBoat(), dir, "boatPhoto") &&
         SavePicture(CartoonBoat(), dir, "boatCartoon") && SavePicture(Wake(), dir, "wake");
}
