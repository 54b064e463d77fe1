// The animated characters, frames side by side (counts as the scene's table says). Creatures
// that move along their heading (dolphin, birds, jet ski) point up; the purple boat and the whale
// point right (the scene mirrors them when they head west); the rest float in place.
#include <QRadialGradient>

#include "art.h"

namespace {

// Draws two white rings, the second 1.35 times as wide as the first and with 55 percent of its
// alpha: Ripples(p, 22, 90) gives radii 22 and 29.7 with alphas 90 and 49. squash flattens the
// height alone. The painter's state is saved and restored, so callers keep their own pen and
// brush. alpha must stay within 0 to 255, the range QColor accepts.
void Ripples(QPainter& p, double r, double alpha, double squash = 1.0) {
  p.save();
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 2; ++i) {
    const double rr = r * (1 + 0.35 * i);
    p.setPen(QPen(QColor(255, 255, 255, int(alpha * (1 - 0.45 * i))), 1.6));
    p.drawEllipse(QPointF(0, 0), rr, rr * squash);
  }
  p.restore();
}

// Paints a dark translucent copy of the path, moved by dx, dy. Call it before drawing the shape
// itself, or the shadow lands on top. The offset is in the painter's current coordinates, so where
// a caller has rotated first, as Container and Barrel do, the shadow's direction turns with the
// object.
void Shadow(QPainter& p, const QPainterPath& path, double dx, double dy, int alpha) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 20, 40, alpha));
  p.drawPath(path.translated(dx, dy));
  p.restore();
}

// --- dolphin: 10 frames, 64 x 128, swimming up with a beating tail.
void Dolphin(QPainter& p, int, double t) {
  // beat runs from -1 to 1 over one cycle and is 0 in frame 0. The outline's sideways shift grows
  // towards the tail: beat at y 26, four times beat at y 44 and five times at the flukes, so the
  // head stays still while the tail swings. Both flanks need the same shifts, or the body would
  // change its width.
  const double beat = std::sin(t * kTau);
  QPainterPath body;
  body.moveTo(0, -52);  // beak
  body.cubicTo(5, -50, 6, -44, 8, -38);
  body.cubicTo(15, -24, 14, 6, 8 + beat, 26);
  body.cubicTo(5 + beat * 2, 34, 3 + beat * 3, 40, 2 + beat * 4, 44);
  body.lineTo(-2 + beat * 4, 44);
  body.cubicTo(-3 + beat * 3, 40, -5 + beat * 2, 34, -8 + beat, 26);
  body.cubicTo(-14, 6, -15, -24, -8, -38);
  body.cubicTo(-6, -44, -5, -50, 0, -52);
  QPainterPath flukes;
  const double fx = beat * 5;
  flukes.moveTo(fx, 42);
  flukes.cubicTo(fx + 8, 44, fx + 18, 50, fx + 20, 56);
  flukes.cubicTo(fx + 12, 54, fx + 4, 52, fx, 50);
  flukes.cubicTo(fx - 4, 52, fx - 12, 54, fx - 20, 56);
  flukes.cubicTo(fx - 18, 50, fx - 8, 44, fx, 42);
  QPainterPath flippers;
  flippers.moveTo(10, -14);
  flippers.quadTo(22, -6, 24, 4);
  flippers.quadTo(16, -2, 9, -4);
  flippers.moveTo(-10, -14);
  flippers.quadTo(-22, -6, -24, 4);
  flippers.quadTo(-16, -2, -9, -4);
  // Merging the three parts gives one outline, so the pen draws no seams across the body where the
  // flukes and flippers join, and the shadow does not darken where parts overlap.
  QPainterPath all = body.united(flukes).united(flippers);
  Shadow(p, all, 3, 4, 60);
  DrawShaded(p, all, QLinearGradient(-14, 0, 14, 0),
             {{0, QColor(70, 96, 118)}, {0.45, QColor(128, 156, 176)}, {1, QColor(62, 86, 106)}},
             QPen(QColor(30, 46, 60), 1.2));
  // Dorsal fin, blowhole and a gleam along the back.
  p.setBrush(QColor(48, 68, 86));
  p.setPen(Qt::NoPen);
  QPainterPath fin;
  fin.moveTo(-3, -2);
  fin.quadTo(0, 8, 1 + beat, 14);
  fin.quadTo(3, 6, 3, -2);
  p.drawPath(fin);
  p.setBrush(QColor(20, 30, 40));
  p.drawEllipse(QPointF(0, -28), 1.6, 1.2);
  p.setPen(QPen(QColor(255, 255, 255, 90), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(-4, -40), QPointF(-6, -16));
  // Bubbles streaming from the tail.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    // Four bubbles sit a quarter of a cycle apart, and each runs from y 54 to 62 as u goes from 0
    // to 1. Its alpha falls to 0 at the same time, so the jump back to the start is not seen and
    // the strip loops smoothly.
    const double u = std::fmod(t + i * 0.25, 1.0);
    p.setBrush(QColor(255, 255, 255, int(170 * (1 - u))));
    p.drawEllipse(QPointF(std::sin(i * 2.1) * 5, 54 + u * 8), 1.6, 1.6);
  }
}

// --- birds: 5 frames, 96 x 96, flying up, wings from raised to lowered.
void Bird(QPainter& p, double t, const QColor& wing, const QColor& body, const QColor& tip,
          double size) {
  // This scale stays on the painter after the return. Both birds pass 1.0; with another size,
  // whatever is painted next would be scaled too unless the caller restores the painter.
  p.scale(size, size);
  const double flap = std::cos(t * kTau);  // 1 wings spread, -1 wings folded down
  // The span goes from 40 at flap 1 down to 9.6 at flap -1, while sweep moves the tips back from 2
  // to 18. The cosine is symmetrical, so of the five frames 1 and 4 share a pose, as do 2 and 3,
  // where flap is -0.81 and the span about 12.5.
  const double span = 40 * (0.62 + 0.38 * flap);
  const double sweep = 10 - 8 * flap;
  QPainterPath wings;
  for (int s : {-1, 1}) {
    wings.moveTo(s * 4, -6);
    wings.cubicTo(s * span * 0.5, -14 + sweep * 0.2, s * span * 0.85, -8 + sweep * 0.6, s * span,
                  sweep);
    wings.cubicTo(s * span * 0.7, sweep - 2, s * span * 0.4, 2, s * 4, 6);
    wings.closeSubpath();
  }
  // Shadow far below on the water.
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 20, 40, 45));
  p.translate(10, 14);
  p.drawPath(wings);
  p.restore();
  p.setBrush(wing);
  p.setPen(QPen(wing.darker(160), 1));
  p.drawPath(wings);
  // Dark wing tips.
  p.setBrush(tip);
  p.setPen(Qt::NoPen);
  for (int s : {-1, 1}) {
    QPainterPath tipPath;
    // The tip is built from the same span and sweep as the wing and ends on the same point (s *
    // span, sweep), so it stays attached through the whole flap. If the wing curve changes, these
    // fractions must follow it.
    tipPath.moveTo(s * span * 0.78, -6 + sweep * 0.55);
    tipPath.quadTo(s * span * 0.95, -4 + sweep * 0.8, s * span, sweep);
    tipPath.quadTo(s * span * 0.86, sweep - 1, s * span * 0.74, sweep - 2);
    tipPath.closeSubpath();
    p.drawPath(tipPath);
  }
  QPainterPath b;
  b.addEllipse(QPointF(0, 0), 5.5, 15);
  p.setBrush(body);
  p.setPen(QPen(body.darker(150), 1));
  p.drawPath(b);
  // The path is left open on purpose of its outline: filling closes it, but the pen draws just the
  // two slanting sides, so no line crosses the body at the tail's base.
  QPainterPath tail;
  tail.moveTo(-4, 12);
  tail.lineTo(0, 22);
  tail.lineTo(4, 12);
  p.drawPath(tail);
  p.setBrush(QColor(245, 170, 40));
  p.setPen(Qt::NoPen);
  QPainterPath beak;
  beak.moveTo(-1.6, -14);
  beak.lineTo(0, -21);
  beak.lineTo(1.6, -14);
  p.drawPath(beak);
}

// --- cross buoy: 2 frames, 64 x 64, its light off then on.
void BoiaCross(QPainter& p, int k, double) {
  // The rings go first so that the shadow and the float cover their middle. The outer one has
  // radius 29.7, which still fits the 32 pixels from the centre to the frame's edge.
  Ripples(p, 22, 90);
  QRadialGradient g(QPointF(-5, -5), 20);
  g.setColorAt(0, QColor(255, 236, 90));
  g.setColorAt(1, QColor(200, 160, 0));
  Shadow(
      p,
      [] {
        QPainterPath s;
        s.addEllipse(QPointF(0, 0), 16, 16);
        return s;
      }(),
      3, 3, 70);
  p.setBrush(g);
  p.setPen(QPen(QColor(40, 40, 20), 1.5));
  p.drawEllipse(QPointF(0, 0), 16, 16);
  p.setBrush(QColor(30, 30, 30));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(-16, -4, 32, 8));  // black band
  p.setPen(QPen(QColor(20, 20, 20), 4, Qt::SolidLine, Qt::RoundCap));
  // The arms end 12.7 from the centre, and the round cap adds 2, so the cross stays inside the
  // float's radius of 16.
  p.drawLine(QPointF(-9, -9), QPointF(9, 9));
  p.drawLine(QPointF(-9, 9), QPointF(9, -9));
  // Frame 1 is the lit one. The glow's last stop is fully transparent at radius 30, the same
  // radius as the ellipse, so it fades out without a visible rim and stays inside the frame. It is
  // painted over the cross, and the lamp then goes on top of it.
  if (k == 1) {
    QRadialGradient glow(QPointF(0, 0), 30);
    glow.setColorAt(0, QColor(255, 255, 220, 230));
    glow.setColorAt(0.25, QColor(255, 250, 160, 150));
    glow.setColorAt(1, QColor(255, 250, 160, 0));
    p.setBrush(glow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, 0), 30, 30);
  }
  p.setBrush(k == 1 ? QColor(255, 255, 230) : QColor(120, 120, 100));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(0, 0), 3.5, 3.5);
}

// --- pelican: 2 frames, 96 x 96, resting on the water facing up, then stretching its wings.
void Pelican(QPainter& p, int k, double) {
  Ripples(p, 28, 80, 0.85);
  QPainterPath body;
  body.moveTo(0, -14);
  body.cubicTo(12, -14, 15, 4, 12, 18);
  body.cubicTo(9, 28, 4, 32, 0, 34);
  body.cubicTo(-4, 32, -9, 28, -12, 18);
  body.cubicTo(-15, 4, -12, -14, 0, -14);
  // In frame 0 this path stays empty: the union below is then the body alone, and drawing the
  // wings paints nothing. In frame 1 it holds one closed outline per side.
  QPainterPath wings;
  if (k == 1) {
    for (int s : {-1, 1}) {
      wings.moveTo(s * 9, -6);
      wings.cubicTo(s * 26, -16, s * 42, -8, s * 46, 2);
      wings.cubicTo(s * 36, 2, s * 30, 8, s * 24, 6);
      wings.cubicTo(s * 18, 10, s * 14, 12, s * 10, 12);
      wings.closeSubpath();
    }
  }
  Shadow(p, body.united(wings), 3, 4, 60);
  p.setBrush(QColor(232, 228, 218));
  p.setPen(QPen(QColor(110, 104, 96), 1.1));
  p.drawPath(wings);
  if (k == 1) {  // dark flight feathers along the trailing edges
    p.setPen(QPen(QColor(50, 46, 44), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int s : {-1, 1}) p.drawLine(QPointF(s * 30, 6), QPointF(s * 45, 2));
  }
  // The body is drawn after the wings so that it covers their roots, which start at x 9 to 10,
  // inside the body's flanks.
  DrawShaded(p, body, QLinearGradient(-14, 0, 14, 0),
             {{0, QColor(120, 112, 102)}, {0.5, QColor(196, 190, 178)}, {1, QColor(120, 112, 102)}},
             QPen(QColor(80, 74, 66), 1.1));
  // Head on the neck, and the long flat bill with its pouch.
  p.setBrush(QColor(248, 246, 238));
  p.drawEllipse(QPointF(0, -16), 6.5, 6.5);
  QPainterPath bill;
  bill.moveTo(-3.2, -20);
  bill.cubicTo(-4, -30, -2.6, -40, 0, -44);
  bill.cubicTo(2.6, -40, 4, -30, 3.2, -20);
  bill.closeSubpath();
  p.setBrush(QColor(242, 168, 62));
  p.setPen(QPen(QColor(150, 84, 24), 1));
  p.drawPath(bill);
  p.setPen(QPen(QColor(190, 110, 40), 0.8));
  p.drawLine(QPointF(0, -21), QPointF(0, -42));
  p.setBrush(QColor(20, 20, 20));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(-3.6, -17), 1.2, 1.2);
  p.drawEllipse(QPointF(3.6, -17), 1.2, 1.2);
}

// --- purple boat: 3 frames, 144 x 96, a motor launch heading right with bow spray.
void PurpleBoat(QPainter& p, int k, double) {
  QPainterPath hull;
  hull.moveTo(60, 0);
  hull.cubicTo(48, -20, 20, -26, -50, -24);
  hull.lineTo(-56, -20);
  hull.lineTo(-56, 20);
  hull.lineTo(-50, 24);
  hull.cubicTo(20, 26, 48, 20, 60, 0);
  // Wake and spray first, under the hull.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 10; ++i) {
    // The phase comes from k / 3.0, not from the unused third argument, so the divisor must match
    // the three frames given for this strip in DrawCharacters. Frame 3 would equal frame 0, which
    // closes the loop. For i = 0 the dab stands at u = 0, 0.33 and 0.67 in turn.
    const double u = std::fmod(i / 10.0 + k / 3.0, 1.0);
    for (int s : {-1, 1}) {
      p.setBrush(QColor(255, 255, 255, int(190 * (1 - u))));
      // The first dab of each pair trails from the stern at x -58 to the frame's left edge at -72;
      // the second runs along the flank from x 40 to -30. Both move outwards and fade to nothing
      // as u reaches 1.
      p.drawEllipse(QPointF(-58 - u * 14, s * (18 + u * 8)), 4 * (1 - u) + 2, 3);
      p.drawEllipse(QPointF(40 - u * 70, s * (22 + u * 18)), 3 * (1 - u) + 1.5, 2);
    }
  }
  // Bow spray: two white curls peeling off either side of the stem.
  for (int s : {-1, 1}) {
    QPainterPath curl;
    curl.moveTo(60, 0);
    // The curl starts at the hull's stem and opens wider with k, while its line thins from 3.5 to
    // 2.9 and 2.3. The width falls by 0.6 a frame, so many more frames would drive it below zero.
    curl.cubicTo(56, s * (8 + k), 46, s * (20 + k * 2), 34, s * (27 + k * 2));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 210), 3.5 - k * 0.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(curl);
  }
  p.setPen(Qt::NoPen);
  Shadow(p, hull, 4, 5, 70);
  DrawShaded(p, hull, QLinearGradient(0, -26, 0, 26),
             {{0, QColor(170, 90, 200)}, {0.5, QColor(124, 52, 160)}, {1, QColor(88, 30, 120)}},
             QPen(QColor(40, 10, 60), 2));
  p.setBrush(QColor(238, 236, 244));
  p.setPen(QPen(QColor(90, 80, 110), 1.2));
  p.drawRoundedRect(QRectF(-30, -15, 44, 30), 8, 8);  // wheelhouse
  p.setBrush(QColor(60, 110, 150));
  p.drawRoundedRect(QRectF(6, -12, 8, 24), 3, 3);  // windscreen
  p.setBrush(QColor(200, 190, 210));
  p.drawRoundedRect(QRectF(-52, -16, 18, 32), 4, 4);  // stern deck
  p.setPen(QPen(QColor(255, 255, 255, 120), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(24, -14), QPointF(50, -6));
}

// --- splashes: 13 frames, 64 x 64; agua5 one jump, agua7 a double burst.
void Splash(QPainter& p, double t, bool twin) {
  const int bursts = twin ? 2 : 1;
  for (int b = 0; b < bursts; ++b) {
    // With twin set, the second burst runs half a cycle after the first, so one is spreading while
    // the other fades. Each is moved within its own save and restore; otherwise the second offset
    // would add to the first.
    const double u = std::fmod(t + b * 0.5, 1.0);
    const QPointF c = twin ? QPointF(b ? 7 : -7, b ? 5 : -5) : QPointF(0, 0);
    p.save();
    p.translate(c);
    p.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 3; ++ring) {
      // The rings start one after another: ring 0 is there from u = 0, ring 1 passes radius 1 at
      // about u = 0.12 and ring 2 at about 0.35. Until then r is too small or even negative, so
      // the ring is skipped. The continue leaves this inner loop alone, so the restore below still
      // runs.
      const double r = 4 + (u * 26 - ring * 6);
      if (r <= 1) continue;
      p.setPen(QPen(QColor(255, 255, 255, int(220 * (1 - u))), 2.2 - ring * 0.5));
      p.drawEllipse(QPointF(0, 0), r, r * 0.85);
    }
    // Droplets thrown out and falling back.
    p.setPen(Qt::NoPen);
    // h rises from 0 to 1 and falls back, which lifts the droplets by up to 6 pixels and swells
    // them at mid-flight while d carries them outwards. Adding b to the angle turns the second
    // burst by one radian, so the two do not look like copies.
    const double h = std::sin(u * 3.14159);
    for (int i = 0; i < 9; ++i) {
      const double a = i * kTau / 9 + b;
      const double d = 4 + u * 20;
      p.setBrush(QColor(235, 248, 255, int(230 * (1 - u * 0.8))));
      p.drawEllipse(QPointF(std::cos(a) * d, std::sin(a) * d * 0.85 - h * 6), 2.2 * h + 0.6,
                    2.2 * h + 0.6);
    }
    // The limit must stay below 0.5, where 1 - u * 2 reaches zero and would then make the radius
    // negative. At 0.45 the flash has shrunk from 6 to 0.6.
    if (u < 0.45) {
      p.setBrush(QColor(255, 255, 255, 210));
      p.drawEllipse(QPointF(0, 0), 6 * (1 - u * 2), 6 * (1 - u * 2));
    }
    p.restore();
  }
}

// --- small boat: 13 frames, 64 x 64, a rowing dinghy pointing up, its oars sweeping.
void SmallBoat(QPainter& p, double t) {
  // The whole boat yaws by up to 4 degrees; everything below, the shadow included, is drawn in
  // this turned frame.
  p.rotate(std::sin(t * kTau) * 4);
  const double sweep = std::sin(t * kTau) * 32;  // degrees of the oars about their rowlocks
  QPainterPath hull;
  hull.moveTo(0, -26);
  hull.cubicTo(12, -18, 12, 14, 8, 24);
  hull.lineTo(-8, 24);
  hull.cubicTo(-12, 14, -12, -18, 0, -26);
  for (int s : {-1, 1}) {
    p.save();
    p.translate(s * 9, 2);
    // Multiplying by s turns the oars in opposite senses, so that both blades move aft together: a
    // positive sweep takes the right and the left blade towards larger y. The save and restore
    // around each side keep its turn from reaching the other oar or the hull.
    p.rotate(s * sweep);
    p.setPen(QPen(QColor(150, 110, 66), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-s * 4, 0), QPointF(s * 17, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 156, 96));
    p.drawEllipse(QPointF(s * 18, 0), 4.5, 2.6);  // blade
    // Over 13 frames the sweep exceeds 12 in frames 1 to 5, for example 14.9 in frame 1, but is
    // down to 7.6 in frame 6.
    if (sweep > 12) {  // the blades in the water (the pull) leave puddles
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(255, 255, 255, 150), 1.1));
      p.drawEllipse(QPointF(s * 18, 0), 6.5, 4);
    }
    p.restore();
  }
  // The hull comes after the oars and hides their inner ends.
  Shadow(p, hull, 2, 3, 60);
  p.setBrush(QColor(60, 140, 90));
  p.setPen(QPen(QColor(20, 50, 30), 1.5));
  p.drawPath(hull);
  p.setBrush(QColor(205, 170, 115));
  p.setPen(Qt::NoPen);
  // Shrinking the hull about the origin leaves a green rim all round: the bow moves from y -26 to
  // -21.3 and the stern from 24 to 19.7.
  p.drawPath(QTransform().scale(0.72, 0.82).map(hull));
  p.setBrush(QColor(150, 110, 70));
  p.drawRect(QRectF(-9, -8, 18, 3));  // thwarts
  p.drawRect(QRectF(-8, 12, 16, 3));
  // The rower seen from above: shoulders in a red shirt, a sun hat.
  p.setBrush(QColor(200, 60, 50));
  p.drawEllipse(QPointF(0, 3), 7, 4);
  p.setBrush(QColor(240, 214, 150));
  p.setPen(QPen(QColor(150, 120, 70), 0.8));
  p.drawEllipse(QPointF(0, 2.5), 3.8, 3.8);
}

// --- buoy band: 13 frames, 64 x 64, a line of floats rising and falling with a passing wave.
void BuoyBand(QPainter& p, double t) {
  p.setPen(QPen(QColor(240, 240, 240, 200), 1.4));
  QPainterPath rope;
  for (int i = 0; i <= 20; ++i) {
    const double x = -30 + i * 3;
    // The floats below repeat this formula to sit on the rope, so the two must change together.
    // One full wave is about 52 pixels long, and it travels to the left as t grows.
    const double y = std::sin(x * 0.12 + t * kTau) * 4;
    if (i == 0)
      rope.moveTo(x, y);
    else
      rope.lineTo(x, y);
  }
  p.setBrush(Qt::NoBrush);
  p.drawPath(rope);
  for (int i = 0; i < 6; ++i) {
    const double x = -25 + i * 10;
    const double phase = x * 0.12 + t * kTau;
    const double y = std::sin(phase) * 4;
    // The float's size follows the cosine, a quarter of a wave out of step with its height, and
    // varies its radius between about 3.4 and 5.
    const double lift = 1 + 0.18 * std::cos(phase);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 40, 60));
    p.drawEllipse(QPointF(x + 2, y + 3), 4.2, 4.2);
    p.setBrush(i % 2 ? QColor(250, 250, 250) : QColor(230, 50, 40));
    p.setPen(QPen(QColor(60, 20, 20), 1));
    p.drawEllipse(QPointF(x, y), 4.2 * lift, 4.2 * lift);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawEllipse(QPointF(x - 1.2, y - 1.4), 1.3, 1.3);
  }
}

// --- container: 13 frames, 64 x 64, a lost shipping container rocking in the swell.
void Container(QPainter& p, double t) {
  // The ripples are drawn before the rotation, so their flattened rings stay level while the box
  // rocks between 15 and 25 degrees.
  Ripples(p, 26 + std::sin(t * kTau) * 2, 70, 0.9);
  p.rotate(20 + std::sin(t * kTau) * 5);
  const QRectF box(-12, -24, 24, 48);
  QPainterPath path;
  path.addRect(box);
  Shadow(p, path, 3, 4, 70);
  QLinearGradient g(box.topLeft(), box.topRight());
  // light goes from 0 to 1 and back once a cycle, so the left edge brightens in step with the
  // rocking while the right edge keeps its colour.
  const double light = 0.5 + 0.5 * std::sin(t * kTau);
  g.setColorAt(0, Mix(QColor(190, 80, 30), QColor(220, 110, 50), light));
  g.setColorAt(1, QColor(150, 56, 20));
  p.setBrush(g);
  p.setPen(QPen(QColor(70, 30, 10), 1.4));
  p.drawRect(box);
  p.setPen(QPen(QColor(120, 44, 14), 1));
  // Eleven ribs, from y -20 to 20; the strict limit keeps a rib off the box's own edge at 24.
  for (double y = -20; y < 24; y += 4) p.drawLine(QPointF(-11, y), QPointF(11, y));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  for (int s : {-1, 1}) {
    p.drawEllipse(QPointF(s * 13, std::sin(t * kTau + s) * 10), 2.5, 5);
  }
}

// --- lighthouse: 13 frames, 128 x 128, a white tower on a rocky islet, its beam sweeping.
void Lighthouse(QPainter& p, double t) {
  // Surf around the rock.
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    // Three rings a third of a cycle apart widen from 46 to 60 and fade to nothing, so each can
    // start again unseen and stays within the frame's half width of 64.
    const double u = std::fmod(t + i / 3.0, 1.0);
    p.setPen(QPen(QColor(255, 255, 255, int(150 * (1 - u))), 2));
    p.drawEllipse(QPointF(0, 0), 46 + u * 14, 42 + u * 13);
  }
  QPainterPath rock;
  const int n = 14;
  for (int i = 0; i <= n; ++i) {
    const double a = i * kTau / n;
    // The rough outline depends on i and not on t, so the rock is identical in all 13 frames; any
    // change from frame to frame would make it flicker. The last point has radius 46.9 against 47
    // for the first, and closing the path bridges that small gap.
    const double r = 44 + std::sin(i * 2.7) * 5 + std::cos(i * 1.3) * 3;
    const QPointF q(std::cos(a) * r, std::sin(a) * r * 0.92);
    if (i == 0)
      rock.moveTo(q);
    else
      rock.lineTo(q);
  }
  rock.closeSubpath();
  Shadow(p, rock, 4, 5, 80);
  QRadialGradient rg(QPointF(-12, -14), 60);
  rg.setColorAt(0, QColor(150, 140, 120));
  rg.setColorAt(0.7, QColor(104, 96, 84));
  rg.setColorAt(1, QColor(70, 64, 58));
  p.setBrush(rg);
  p.setPen(QPen(QColor(50, 46, 40), 1.5));
  p.drawPath(rock);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 120, 60, 160));
  p.drawEllipse(QPointF(-16, 16), 12, 8);
  p.drawEllipse(QPointF(18, -20), 9, 6);
  // Tower: white with a red gallery, seen from straight above.
  p.setBrush(QColor(0, 0, 0, 70));
  p.drawEllipse(QPointF(4, 5), 19, 19);
  p.setBrush(QColor(245, 245, 240));
  p.setPen(QPen(QColor(120, 120, 120), 1.2));
  p.drawEllipse(QPointF(0, 0), 18, 18);
  p.setBrush(QColor(200, 40, 40));
  p.drawEllipse(QPointF(0, 0), 11, 11);
  // The beam, turning one thirteenth of a turn per frame.
  p.save();
  // Each frame turns the beam by about 27.7 degrees. The two opposite wedges look the same after
  // half a turn, but with an odd number of frames that falls between two frames, so no beam
  // position repeats.
  p.rotate(t * 360);
  QRadialGradient beam(QPointF(0, 0), 62);
  beam.setColorAt(0, QColor(255, 250, 190, 230));
  beam.setColorAt(1, QColor(255, 250, 190, 0));
  p.setBrush(beam);
  p.setPen(Qt::NoPen);
  QPainterPath wedge;
  wedge.moveTo(0, 0);
  // The arc starts at -14 and spans 28 degrees, which centres the wedge on the x axis. Its radius
  // equals the gradient's, whose last stop is transparent, so the beam has no hard outer end.
  wedge.arcTo(QRectF(-62, -62, 124, 124), -14, 28);
  wedge.closeSubpath();
  p.drawPath(wedge);
  p.drawPath(QTransform().rotate(180).map(wedge));
  // Restoring also brings back the grey pen set for the tower, which outlines the lamp drawn next.
  p.restore();
  p.setBrush(QColor(255, 250, 200));
  p.drawEllipse(QPointF(0, 0), 4.5, 4.5);
}

// --- jet ski: 13 frames, 64 x 64, pointing up with a spray plume behind.
void JetSki(QPainter& p, double t) {
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 10; ++i) {
    // Ten puffs run back from the stern in staggered phases. The sideways sway uses a whole turn
    // of t, so position and phase both return to their start together and the loop has no jump.
    const double u = std::fmod(i / 10.0 + t, 1.0);
    p.setBrush(QColor(255, 255, 255, int(210 * (1 - u))));
    const double spread = 2 + u * 9;
    p.drawEllipse(QPointF(std::sin(i * 2.4 + t * kTau) * spread, 16 + u * 14), 2.5 + u * 2, 2 + u);
  }
  QPainterPath hull;
  hull.moveTo(0, -22);
  hull.cubicTo(9, -16, 9, 10, 7, 16);
  hull.lineTo(-7, 16);
  hull.cubicTo(-9, 10, -9, -16, 0, -22);
  Shadow(p, hull, 2, 3, 70);
  DrawShaded(p, hull, QLinearGradient(-9, 0, 9, 0),
             {{0, QColor(20, 160, 90)}, {0.5, QColor(60, 220, 140)}, {1, QColor(10, 120, 70)}},
             QPen(QColor(10, 50, 30), 1.2));
  p.setBrush(QColor(30, 30, 36));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(-4, -4, 8, 16), 3, 3);  // seat
  p.setPen(QPen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(-7, -8), QPointF(7, -8));  // handlebar
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 200, 40));
  p.drawEllipse(QPointF(0, -1), 4.5, 4.5);  // rider's helmet
}

// --- fish: 13 frames, 64 x 64, a fish leaping out of the water and back in.
void Fish(QPainter& p, double t) {
  // t stops at 12/13 in the last frame, and this factor stretches it so that u reaches 1 there:
  // the leap runs from start to finish instead of cycling. Changing the frame count in
  // DrawCharacters means changing this factor as well.
  const double u = t * 13 / 12.0;  // 0 .. 1 over the frames
  const double air = std::sin(std::fmin(1.0, u) * 3.14159);
  const double x = -18 + 36 * u;
  // Rings appear at take-off and landing and fade as the fish rises: frame 0 has radius 13 and
  // alpha 160, frame 2 radius 10 and alpha 80.
  if (u < 0.25 || u > 0.75) Ripples(p, 4 + 18 * std::fabs(u - 0.5), 160 * (1 - air), 0.8);
  // In the first and last frames the fish is under water, so those show just the rings.
  if (air < 0.08) return;
  const double s = 0.7 + 0.5 * air;  // closer to the eye while high
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 20, 40, int(80 * air)));
  // The shadow moves down as the fish moves up, so the gap between them, 22 pixels at the top of
  // the leap, shows the height.
  p.drawEllipse(QPointF(x + 6 * air, 8 * air), 9 * 0.8, 3);
  p.save();
  p.translate(x, -14 * air);
  // The fish is modelled nose up; 90 degrees points it right, and the rest tilts it along the arc,
  // from 55 degrees, climbing, to 125, diving. Translating before rotating keeps the turn about
  // the fish's own centre.
  p.rotate(90 + (u - 0.5) * 70);
  p.scale(s, s);
  QPainterPath body;
  body.moveTo(0, -12);
  body.cubicTo(5, -8, 5, 6, 0, 10);
  body.cubicTo(-5, 6, -5, -8, 0, -12);
  QPainterPath tail;
  tail.moveTo(0, 9);
  tail.lineTo(5, 15);
  tail.lineTo(-5, 15);
  tail.closeSubpath();
  DrawShaded(p, body.united(tail), QLinearGradient(-5, 0, 5, 0),
             {{0, QColor(60, 110, 150)}, {0.5, QColor(190, 215, 230)}, {1, QColor(60, 110, 150)}},
             QPen(QColor(30, 50, 70), 0.8));
  p.setBrush(QColor(10, 10, 10));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(-2, -7), 1, 1);
  p.restore();
  // The painter is restored by now, so these drops are placed in frame coordinates, behind the
  // fish and not turned with it.
  p.setBrush(QColor(255, 255, 255, int(200 * air)));
  for (int i = 0; i < 4; ++i) {
    p.drawEllipse(QPointF(x - 6 - i * 3, -14 * air + 4 + i * 3), 1.4, 1.4);
  }
}

// --- barrel: 13 frames, 64 x 64, an oil drum lying in the water, rolling slowly.
void Barrel(QPainter& p, double t) {
  Ripples(p, 22, 70, 0.7);
  p.rotate(-25 + std::sin(t * kTau) * 6);
  const QRectF drum(-20, -11, 40, 22);
  QPainterPath path;
  path.addRoundedRect(drum, 5, 5);
  Shadow(p, path, 3, 4, 70);
  DrawShaded(p, path, QLinearGradient(0, -11, 0, 11),
             {{0, QColor(40, 90, 170)}, {0.35, QColor(110, 160, 230)}, {1, QColor(20, 50, 110)}},
             QPen(QColor(10, 25, 60), 1.2));
  // Rolling hoops: their places slide round the drum.
  p.setPen(QPen(QColor(20, 40, 90), 1.6));
  for (double hx : {-10.0, 10.0}) p.drawLine(QPointF(hx, -11), QPointF(hx, 11));
  const double roll = std::fmod(t, 1.0);
  p.setPen(QPen(QColor(255, 255, 255, 120), 2));
  // The highlight slides from the drum's upper edge to its lower one and then starts again at the
  // top, which reads as rolling. Its range of -9 to 9 stays inside the drum's half height of 11.
  const double y = -9 + 18 * roll;
  p.drawLine(QPointF(-18, y), QPointF(18, y));
  p.setBrush(QColor(230, 200, 40));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(-18, 0), 2.2, 6);  // the lid's edge
}

// --- whale: 19 frames, 160 x 160, heading right: a dark shape under water that surfaces, blows,
// arches and dives showing its flukes.
void Whale(QPainter& p, double t) {
  // As in Fish, the factor makes u reach 1 in the last of the 19 frames and must change with the
  // frame count. Three overlapping phases hang on u: the back is out until about 0.83, the blow
  // runs from 0.22 to 0.52, and the flukes show from 0.62 to the end.
  const double u = t * 19 / 18.0;                                   // 0 .. 1 over the frames
  // Capping the angle at half a turn holds surf at practically zero once the whale has sunk;
  // without the cap the sine would go negative and spoil the alphas and radii made from it.
  const double surf = std::sin(std::fmin(1.0, u * 1.2) * 3.14159);  // how far the back is out
  const double flukeUp = u > 0.62 ? std::sin((u - 0.62) / 0.38 * 3.14159) : 0.0;
  QPainterPath body;
  body.moveTo(66, 0);  // snout
  body.cubicTo(64, -14, 40, -20, 10, -20);
  body.cubicTo(-20, -19, -40, -12, -56, -5);
  body.lineTo(-62, -3);
  body.lineTo(-62, 3);
  body.lineTo(-56, 5);
  body.cubicTo(-40, 12, -20, 19, 10, 20);
  body.cubicTo(40, 20, 64, 14, 66, 0);
  QPainterPath fins;
  for (int s : {-1, 1}) {
    fins.moveTo(22, s * 16);
    fins.cubicTo(14, s * 30, 4, s * 40, -4, s * 44);
    fins.cubicTo(2, s * 34, 8, s * 24, 10, s * 18);
    fins.closeSubpath();
  }
  QPainterPath flukes;
  // Raising the flukes widens them by up to 35 percent, taking the tips from 26 to 35 pixels off
  // the axis.
  const double spread = 1 + 0.35 * flukeUp;
  flukes.moveTo(-60, 0);
  flukes.cubicTo(-66, -8, -72, -20 * spread, -78, -26 * spread);
  flukes.cubicTo(-76, -14, -72, -5, -70, 0);
  flukes.cubicTo(-72, 5, -76, 14, -78, 26 * spread);
  flukes.cubicTo(-72, 20 * spread, -66, 8, -60, 0);
  const QPainterPath whole = body.united(fins).united(flukes);
  // Under water it is a blue-grey shadow; surfacing it turns dark and glossy.
  const QColor under(24, 60, 84, 150), above(40, 50, 62, 255);
  // The larger of the two drives the colour, so the whale stays dark while its flukes rise, even
  // after the back has gone under.
  const double out = std::fmax(surf, flukeUp * 0.8);
  p.setPen(Qt::NoPen);
  p.setBrush(Mix(under, above, out));
  p.drawPath(whole);
  // This holds for frames 1 to 14; the first frame and the last four leave the back out.
  if (surf > 0.05) {
    // The part of the back above the surface, with its gloss and barnacle specks.
    QPainterPath back;
    back.addEllipse(QPointF(8, 0), 52 * surf + 6, 12 * surf + 2);
    QLinearGradient g(0, -14, 0, 14);
    g.setColorAt(0, QColor(84, 98, 112, int(255 * surf)));
    g.setColorAt(0.5, QColor(48, 60, 74, int(255 * surf)));
    g.setColorAt(1, QColor(30, 38, 48, int(255 * surf)));
    p.setBrush(g);
    // The ellipse grows with surf to a half length of 58, reaching the snout at x 66, and cutting
    // it with the body keeps the gloss from spilling over the flanks.
    p.drawPath(back.intersected(body));
    p.setBrush(QColor(230, 235, 235, int(120 * surf)));
    for (int i = 0; i < 7; ++i) p.drawEllipse(QPointF(44 - i * 9, -5 + (i % 3) * 4), 1.8, 1.2);
    p.setBrush(QColor(10, 14, 20, int(255 * surf)));
    p.drawEllipse(QPointF(36, 0), 2.6, 1.6);  // blowhole
    // White water breaking along the flanks.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, int(190 * surf)), 2.2));
    // The body's outline, scaled about the origin, sits just outside it: the flank's 20 pixels
    // become 25.
    p.drawPath(QTransform().scale(1.06, 1.25).map(body));
    p.setPen(Qt::NoPen);
  }
  if (flukeUp > 0) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, int(200 * flukeUp)), 1.8));
    p.drawPath(flukes);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(220 * flukeUp)));
    for (int i = 0; i < 6; ++i) p.drawEllipse(QPointF(-74 + (i % 2) * 3, -24 + i * 9.5), 1.6, 1.6);
  }
  // The blow: a misty spout over the blowhole in the middle frames.
  const double blow = u > 0.22 && u < 0.52 ? std::sin((u - 0.22) / 0.3 * 3.14159) : 0.0;
  if (blow > 0) {
    // At full strength the mist has radius 38 around x 40, so it ends at 78, just inside the
    // frame's edge at 80.
    QRadialGradient mist(QPointF(40, -6), 34 * blow + 4);
    mist.setColorAt(0, QColor(255, 255, 255, int(235 * blow)));
    mist.setColorAt(0.6, QColor(235, 245, 250, int(120 * blow)));
    mist.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(mist);
    p.drawEllipse(QPointF(40, -6), 34 * blow + 4, 26 * blow + 4);
  }
}

}  // namespace

// Runs a table of strips through MakeStrip and SavePicture. Painters that take p, k and t go in
// directly, the others through lambdas that drop k or fix colours. Frame counts are not free to
// change: PurpleBoat, Fish and Whale have theirs built into their phase, and BoiaCross and Pelican
// test for frame 1. The first failed save ends the run with false, and pictures already written
// stay in dir.
bool DrawCharacters(const QString& dir) {
  struct Strip {
    const char* name;
    int frames, w, h;
    std::function<void(QPainter&, int, double)> draw;
  };
  const Strip strips[] = {
      {"dolphin", 10, 64, 128, Dolphin},
      {"bird", 5, 96, 96,
       [](QPainter& p, int, double t) {
         Bird(p, t, QColor(236, 238, 240), QColor(250, 250, 250), QColor(40, 40, 44), 1.0);
       }},
      {"brownBird", 5, 96, 96,
       [](QPainter& p, int, double t) {
         Bird(p, t, QColor(140, 100, 62), QColor(170, 126, 84), QColor(70, 46, 26), 1.0);
       }},
      {"boiaCross", 2, 64, 64, BoiaCross},
      {"pelican", 2, 96, 96, Pelican},
      {"purpleBoat", 3, 144, 96, PurpleBoat},
      {"agua5", 13, 64, 64, [](QPainter& p, int, double t) { Splash(p, t, false); }},
      {"agua7", 13, 64, 64, [](QPainter& p, int, double t) { Splash(p, t, true); }},
      {"barco13", 13, 64, 64, [](QPainter& p, int, double t) { SmallBoat(p, t); }},
      {"boiaBand13", 13, 64, 64, [](QPainter& p, int, double t) { BuoyBand(p, t); }},
      {"container13", 13, 64, 64, [](QPainter& p, int, double t) { Container(p, t); }},
      {"farol13", 13, 128, 128, [](QPainter& p, int, double t) { Lighthouse(p, t); }},
      {"jetSki13", 13, 64, 64, [](QPainter& p, int, double t) { JetSki(p, t); }},
      {"peixe13", 13, 64, 64, [](QPainter& p, int, double t) { Fish(p, t); }},
      {"tonel13", 13, 64, 64, [](QPainter& p, int, double t) { Barrel(p, t); }},
      {"whale", 19, 160, 160, [](QPainter& p, int, double t) { Whale(p, t); }},
  };
  for (const Strip& s : strips) {
    if (!SavePicture(MakeStrip(s.frames, s.w, s.h, s.draw), dir, s.name)) return false;
  }
  return true;
}
