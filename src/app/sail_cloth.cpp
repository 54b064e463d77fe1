#include "app/sail_cloth.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "app/view/camera.h"
#include "sim/zel_sail.h"

namespace {

// Points of the chord's bow: enough for a smooth edge at any zoom of the sail view.
const int kChordPoints = 10;
// A cloth no thinner than this on screen, at the sail's middle (pixels).
const double kMinClothDepthPx = 3.0;

}  // namespace

QPolygonF SailClothPolygon(const std::vector<QPointF>& chain, double minDepthPx) {
  QPolygonF poly;
  if (chain.size() < 2) return poly;
  const QPointF luff = chain.front(), leech = chain.back(), chord = leech - luff;
  const double len = std::hypot(chord.x(), chord.y());
  if (len <= 0) return poly;
  // The belly side: where the chain lies farthest from the chord.
  const QPointF normal(-chord.y() / len, chord.x() / len);
  double deepest = 0;
  for (const QPointF& p : chain) {
    const double d = QPointF::dotProduct(p - luff, normal);
    if (std::abs(d) > std::abs(deepest)) deepest = d;
  }
  const double side = deepest < 0 ? -1 : 1;
  for (const QPointF& p : chain) poly << p;
  // Back along the chord, bowed to windward where the chain has little depth of its own.
  const double bow = std::max(0.0, minDepthPx - std::abs(deepest));
  for (int i = kChordPoints - 1; i > 0; --i) {
    const double t = double(i) / kChordPoints;
    poly << luff + chord * t - normal * (side * bow * std::sin(M_PI * t));
  }
  return poly;
}

void PaintSailCloth(QPainter& canvas, const TCamera& camera, const TSailState& sail, QColor cloth,
                    bool showChain) {
  if (sail.chain.size() < 2) return;
  std::vector<QPointF> chain;
  chain.reserve(sail.chain.size());
  for (const b2Vec2& p : sail.chain) chain.push_back(camera.worldToScreen(QPointF(p.x, p.y)));
  const QPolygonF poly = SailClothPolygon(chain, kMinClothDepthPx);
  if (poly.isEmpty()) return;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, true);
  // Shade across the sail: the cloth darkens towards the chord (the hollow, away from the light)
  // and is brightest at its belly.
  const QPointF luff = chain.front(), leech = chain.back(), mid = (luff + leech) / 2;
  QPointF belly = mid;
  double far = 0;
  for (const QPointF& p : chain) {
    const QPointF d = p - mid;
    const double dd = QPointF::dotProduct(d, d);
    if (dd > far && p != luff && p != leech) far = dd, belly = p;
  }
  const QPointF across = belly - mid;
  QLinearGradient g(mid - across * 0.3, belly);
  g.setColorAt(0, cloth.darker(135));
  g.setColorAt(0.7, cloth);
  g.setColorAt(1, cloth.lighter(108));
  canvas.setBrush(g);
  canvas.setPen(QPen(cloth.darker(170), 1.2));
  canvas.drawPolygon(poly);
  // The luff along the mast or the stay reads as a seam.
  canvas.setPen(QPen(cloth.darker(200), 2.0, Qt::SolidLine, Qt::RoundCap));
  canvas.drawPoint(luff);
  if (showChain) {
    canvas.setPen(QPen(QColor(40, 40, 40, 220), 1.0));
    canvas.setBrush(Qt::NoBrush);
    QPolygonF line;
    for (const QPointF& p : chain) line << p;
    canvas.drawPolyline(line);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor(200, 40, 40, 230));
    for (const QPointF& p : chain) canvas.drawEllipse(p, 1.6, 1.6);
  }
  canvas.restore();
}
