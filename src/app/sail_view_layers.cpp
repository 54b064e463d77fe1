#include "app/sail_view_layers.h"

#include <cmath>

#include "app/history_dots.h"
#include "app/label_formats.h"
#include "app/sail_cloth.h"
#include "sim/sailboat_position.h"
#include "util/clock.h"
#include "util/units.h"

namespace {
const b2Color kCoastlineColor(0.7f, 0.7f, 0.2f, 1);
const b2Color kHistoryColor(0.5f, 0.9f, 0.7f, 0.6f);
const QColor kIndianRed = QColor::fromRgba(0xFFCD5C5C);
}  // namespace

void TCoastlineLayer::Paint(const TSailViewFrame& f) {
  const auto& ref = f.scene.m_Sailboat->PositionReference();
  if (!fPolygons.Polygons.empty() && !f.camera.IsZoomedClose()) {
    f.canvas.setPen(Qt::NoPen);
    f.canvas.setBrush(kIndianRed);
    for (const TChtSlimPolygon& p : fPolygons.Polygons) {
      if (p.Points.size() < 2) continue;
      QPolygonF q;
      q.reserve(static_cast<int>(p.Points.size()));
      for (const TPointF& v : p.Points) {
        const b2Vec2 w = LatLonToBox2D(ref, v.y, v.x);
        q << f.camera.worldToScreen(QPointF(w.x, w.y));
      }
      f.canvas.drawPolygon(q);
    }
  }
  if (!fTerrain) return;
  for (b2Fixture* fx = fTerrain->GetFixtureList(); fx; fx = fx->GetNext()) {
    if (fx->GetType() != b2Shape::e_edge) continue;
    const auto* e = static_cast<const b2EdgeShape*>(fx->GetShape());
    fDrawer.DrawSegment(fTerrain->GetWorldPoint(e->m_vertex1),
                        fTerrain->GetWorldPoint(e->m_vertex2), kCoastlineColor);
  }
}

void TWakeDotsLayer::Paint(const TSailViewFrame& f) {
  const TSailboat& b = *f.scene.m_Sailboat;
  const auto& hist = b.PointHistory();
  const TDateTime now = Now();
  f.canvas.setPen(Qt::NoPen);
  f.canvas.setBrush(TDebugDrawerFM::ToQColor(kHistoryColor));
  int drawn = 0;
  for (int i = static_cast<int>(hist.size()) - 1; i >= 0 && drawn < kMaxHistoryDots; --i) {
    const TSailboatPosition& item = hist[i];
    const double a = (now - item.posTime) * kSecondsPerDay;
    if (a > kHistoryDotMaxAge) break;
    double q;
    if (!HistoryDotWeight(a, i, q)) continue;
    const b2Vec2 w =
        LatLonToBox2D(b.PositionReference(), item.Lat, item.Lon) - 6.0f * item.boatSpeedVersor;
    const double r = f.camera.WorldToScreenExtent(1.7 * q + 0.3);
    f.canvas.drawEllipse(f.camera.worldToScreen(QPointF(w.x, w.y)), r, r);
    ++drawn;
  }
}

void TSailsLayer::Paint(const TSailViewFrame& f) {
  const TSailboat& b = *f.scene.m_Sailboat;
  const bool chain = f.scene.fShowSailVectors;
  const TSailboat::TState st = b.State();
  if (b.BowSailType() != bstMainOnly) {
    const QColor bowCloth = b.BowSailType() == bstSpi     ? QColor(70, 110, 235)
                            : b.BowSailType() == bstGenoa ? QColor(215, 245, 250)
                                                          : QColor(250, 244, 230);
    PaintSailCloth(f.canvas, f.camera, st.bowSail, bowCloth, chain);
  }
  PaintSailCloth(f.canvas, f.camera, st.mainSail, QColor(252, 250, 240), chain);
}

void TWindArrowsLayer::Paint(const TSailViewFrame& f) {
  const TSailboat& b = *f.scene.m_Sailboat;
  auto arrow = [&](TZelSprite& sprite, double speed, double dir) {
    const double rad = (90 - dir) * M_PI / 180;
    const QPointF c = f.boatScreen + 100 * QPointF(std::cos(rad), -std::sin(rad));
    sprite.fCenter = c;
    sprite.fRotacao = dir;
    sprite.SetLength(speed / 30 * 150);
    sprite.RenderToCanvas(f.canvas);
    QFont font = f.canvas.font();
    font.setPixelSize(10);
    f.canvas.setFont(font);
    f.canvas.setPen(QColor::fromRgba(0xFF00008B));
    f.canvas.drawText(QRectF(c.x() - 20, c.y() - 8, 40, 16), Qt::AlignCenter,
                      FormatLabel("%2.0f", speed));
  };
  const TSailboat::TState st = b.State();
  if (f.settings.drawTrueWind) arrow(fTrueWind, st.TWS, st.TWD);
  if (f.settings.drawAppWind) arrow(fApparentWind, st.AWS, st.AWD);
}
