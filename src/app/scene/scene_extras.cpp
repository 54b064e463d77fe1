#include "app/scene/scene_extras.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/view/camera.h"
#include "app/scene/scene_art.h"
#include "util/angles.h"

namespace {
constexpr int kCoinAnimationFrames = 480;
constexpr double kWakeSpriteSpeed = 2.57;  // m/s
constexpr int kWakeFrames = 9;

QPointF ToQ(b2Vec2 v) { return QPointF(v.x, v.y); }
QColor Rgba(float r, float g, float b, float a) {
  return QColor::fromRgbF(std::clamp(r, 0.f, 1.f), std::clamp(g, 0.f, 1.f), std::clamp(b, 0.f, 1.f),
                          std::clamp(a, 0.f, 1.f));
}
// The course of a body turned by `angle` radians (bow along local +y): -angle in [0, 360).
double CourseOfAngle(double angle) {
  double c = -RadToDeg(angle);
  return WrapAngle360(c);
}
}  // namespace

TSceneExtras::TSceneExtras(TLatLonToWorld latlonToBox2D, uint32_t seed)
    : fRandom(seed), fCharacters(fRandom), fLatLonToWorld(std::move(latlonToBox2D)) {
  for (int k = 0; k < kCharacterCount; ++k) {
    const TCharacterInfo& info = Info(TCharacterKind(k));
    fSprites[k] =
        TZelSpriteAnimation(scene_art::Picture(QString::fromLatin1(info.picture)), info.frames);
    fSprites[k].fScale = info.scale;
  }
  fBoatWakeAnim = TZelSpriteAnimation(scene_art::Picture(QStringLiteral("wake")), kWakeFrames);
  // The main window holds three default gates from the start.
  fGates.AddDefaultGates();
  fAnimationTimer.setInterval(150);
  QObject::connect(&fAnimationTimer, &QTimer::timeout, [this] { TimerAnimationTimer(); });
}

TSceneExtras::~TSceneExtras() { fAnimationTimer.stop(); }

// --- scene life -----------------------------------------------------------------------------

void TSceneExtras::AttachScene(b2World* world, const b2Body* hull, const b2Body* rudder) {
  if (world != fWorld) {
    // The previous world took its bodies with it.
    m_wake.Forget();
    m_friends.Forget();
    fGates.ResetGatesBodies();
  }
  fWorld = world;
  fHull = hull;
  fRudder = rudder;
  fCharacters.SetWorld(world);
}

void TSceneExtras::DetachScene() { AttachScene(nullptr, nullptr, nullptr); }

void TSceneExtras::UpdateWake(const TWakeBoatState& boat) {
  if (fWorld) m_wake.Update(*fWorld, boat, fRandom);
}

void TSceneExtras::UpdateWake(double TWD, double TWS, bool released) {
  if (!fWorld || !fHull) return;
  TWakeBoatState w;
  w.hullPos = fHull->GetPosition();
  w.heading = fHull->GetWorldVector(b2Vec2(0, 1));
  w.rudderPos = fRudder ? fRudder->GetPosition() : w.hullPos;
  w.TWD = TWD;
  w.TWS = TWS;
  w.released = released;
  UpdateWake(w);
}

// --- friends ----------------------------------------------------------------------------------

void TSceneExtras::AddFriendBoat(const std::string& aBoatname, float aLat, float aLon, float aSpd,
                                 float aCap) {
  if (!fWorld) return;
  m_friends.AddFriendBoat(*fWorld, aBoatname, aLat, aLon, aSpd, aCap, fLatLonToWorld(aLat, aLon));
}

void TSceneExtras::ClearFriendsBoats() {
  if (fWorld)
    m_friends.ClearFriendsBoats(*fWorld);
  else
    m_friends.Forget();
}

// --- gates ------------------------------------------------------------------------------------

void TSceneExtras::ClearGates() {
  fGates.ClearGates(fWorld);
  if (fOnDeleteMarks) fOnDeleteMarks("TARV_");
}

TGate* TSceneExtras::AddGate(float aLat, float aLon, int aOrientation, int aLineLen, int aGateID,
                             int aType, int aGateSeq, const std::string& aGateToken,
                             const std::string& aName) {
  TGate* g = fGates.AddGate(aLat, aLon, aOrientation, aLineLen, aGateID, aType, aGateSeq,
                            aGateToken, aName);
  if (g && fOnInsertMark) {
    fOnInsertMark("TARV_" + std::to_string(aGateID), g->fLat, g->fLon, aGateID < 10000 ? 12 : 11);
  }
  return g;
}

void TSceneExtras::CreateGatesB2dBodies() {
  if (fWorld) fGates.CreateGatesB2dBodies(*fWorld, fLatLonToWorld);
}

void TSceneExtras::checkCrossingOfGates(b2Body* bodyA, b2Body* bodyB) {
  for (TGate* g : fGates.checkCrossingOfGates(fHull, bodyA, bodyB)) {
    if (fOnGateCrossed) fOnGateCrossed(g->fGateID, g->fGateToken);
    if (fOnHornSound) fOnHornSound();
  }
}

// --- coins ------------------------------------------------------------------------------------

QImage MakeCoinPicture(int aFaceValue) {
  QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(2, 2, 26, 26);
  QRadialGradient shine(QPointF(11, 10), 16);
  shine.setColorAt(0, QColor(255, 236, 140, 230));
  shine.setColorAt(1, QColor(200, 150, 20, 230));
  p.setBrush(shine);
  p.setPen(QPen(QColor(Qt::yellow), 1.4));
  p.drawEllipse(disc);
  QFont font;
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  // A dark rim under the yellow figures keeps them readable on the gold disc.
  p.setPen(QColor(90, 60, 0));
  p.drawText(disc.translated(0.8, 0.8), Qt::AlignCenter, QString::number(aFaceValue));
  p.setPen(QColor(Qt::yellow));
  p.drawText(disc, Qt::AlignCenter, QString::number(aFaceValue));
  return img;
}

void TSceneExtras::AddCoin(int aFaceValue, const std::string& /*aSig: not used here*/) {
  fCoinSprite.fBMP = MakeCoinPicture(aFaceValue);
  fCoinSprite.fLados = QSizeF(30, 30);
  fCoinFrames = kCoinAnimationFrames;
  fCoinsCount += aFaceValue;
  if (fOnCoinsChanged) fOnCoinsChanged(fCoinsCount);
  if (fOnCoinSound) fOnCoinSound();
}

void TSceneExtras::DrawCoin(QPainter& canvas, QPointF boatScreen) {
  if (fCoinFrames <= 0) return;
  fCoinSprite.fOffset = QPointF(0, 0);
  fCoinSprite.fCenter = boatScreen - QPointF(0, fCoinFrames / 2.0);
  fCoinSprite.fRotacao = fCoinFrames;
  fCoinSprite.RenderToCanvas(canvas);
  --fCoinFrames;
}

// --- characters -------------------------------------------------------------------------------

void TSceneExtras::PlayCharacterSound(TCharacterKind kind) {
  const char* sound = Info(kind).sound;
  if (sound && fOnPlaySound) fOnPlaySound(sound);
}

void TSceneExtras::StartTimerIfNeeded() {
  if (fCharacters.fTimerEnabled && !fAnimationTimer.isActive()) fAnimationTimer.start();
}

TCharacterKind TSceneExtras::addRandomAnimatedCharacter(const TCharacterBoatView& boat) {
  const TCharacterKind k = fCharacters.addRandomAnimatedCharacter(boat);
  PlayCharacterSound(k);
  StartTimerIfNeeded();
  return k;
}

TCharacterKind TSceneExtras::DolphinButton(const TCharacterBoatView& boat) {
  const TCharacterKind k = fCharacters.DolphinButton(boat);
  PlayCharacterSound(k);
  StartTimerIfNeeded();
  return k;
}

void TSceneExtras::TimerAnimationTimer() {
  const double knots = fGetBoatSpeedKnots ? fGetBoatSpeedKnots() : 0.0;
  fCharacters.AnimationTick(knots, &fBoatWakeAnim);
  if (!fCharacters.fTimerEnabled) fAnimationTimer.stop();
}

std::vector<TCharacter3DState> TSceneExtras::TakeChangedCharacters(b2Vec2 hullPos) {
  std::vector<TCharacter3DState> out;
  for (int k = 0; k < kCharacterCount; ++k) {
    const TCharacterKind kind = TCharacterKind(k);
    if (!(fCharacters.fChangedSet & CharacterBit(kind)) || Info(kind).id3D == 0) continue;
    const TSpriteAnimationState& s = fCharacters.fAnim[k];
    out.push_back({Info(kind).id3D, s.fRotation, (s.fPosition.x - hullPos.x) * 0.3,
                   (s.fPosition.y - hullPos.y) * 0.3});
  }
  fCharacters.fChangedSet = 0;
  return out;
}

TCharacterBoatView TSceneExtras::BoatView(const TCamera& camera, b2Vec2 hullPos, double course) {
  TCharacterBoatView v;
  v.P = hullPos;
  v.course = course;
  v.heading.Set(float(DegSin(course)), float(DegCos(course)));
  v.viewHalfDiagonal = std::hypot(camera.fWorldVPExt.x(), camera.fWorldVPExt.y()) / 2;
  return v;
}

void TSceneExtras::DrawCharacter(QPainter& canvas, const TCamera& camera, const TCharacterDraw& d) {
  TZelSpriteAnimation& sprite = fSprites[d.kind];
  static_cast<TSpriteAnimationState&>(sprite) = fCharacters.fAnim[d.kind];
  sprite.fbFlipHorizontal = d.flip;
  sprite.fCurrentFrame = d.frame;
  sprite.fRotacao = d.rotation;
  sprite.fOffset = QPointF(0, 0);
  sprite.fCenter = camera.worldToScreen(ToQ(d.position));
  sprite.fScale = Info(d.kind).scale;
  sprite.SetLength(camera.WorldToScreenExtent(Info(d.kind).length));
  sprite.RenderToCanvas(canvas);
}

void TSceneExtras::DrawCharacters(QPainter& canvas, const TCamera& camera,
                                  const TCharacterBoatView& boat) {
  fBirdDraws.clear();
  if (!fCharacters.fTimerEnabled) return;
  TWorldViewport view;
  view.p1.Set(float(camera.fP1.x()), float(camera.fP1.y()));
  view.p2.Set(float(camera.fP2.x()), float(camera.fP2.y()));
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const TCharacterDraw& d : fCharacters.UpdateFrame(view, boat)) {
    if (d.kind == ckBird || d.kind == ckBrownBird)
      fBirdDraws.push_back(d);  // drawn above
    else
      DrawCharacter(canvas, camera, d);
  }
  canvas.restore();
}

void TSceneExtras::DrawBirds(QPainter& canvas, const TCamera& camera) {
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const TCharacterDraw& d : fBirdDraws) DrawCharacter(canvas, camera, d);
  canvas.restore();
  fBirdDraws.clear();
}

// --- wake -------------------------------------------------------------------------------------

void TSceneExtras::DrawWakeSprite(QPainter& canvas, const TCamera& camera, b2Vec2 hullPos,
                                  double course, double speedMs) {
  if (speedMs <= kWakeSpriteSpeed) return;
  fBoatWakeAnim.fOffset = QPointF(0, 0);
  fBoatWakeAnim.fCenter = camera.worldToScreen(ToQ(hullPos));
  fBoatWakeAnim.fRotacao = course;
  fBoatWakeAnim.fScale = 1;
  fBoatWakeAnim.fLados = QSizeF(camera.WorldToScreenExtent(8), camera.WorldToScreenExtent(20));
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  fBoatWakeAnim.RenderToCanvas(canvas);
  canvas.restore();
}

const QImage& TSceneExtras::Disc(QRgb color) {
  QImage& disc = fDiscs[color];
  if (disc.isNull()) {
    disc = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(color));
    p.drawEllipse(QRectF(0.5, 0.5, 31, 31));
  }
  return disc;
}

void TSceneExtras::DrawWakeBubbles(QPainter& canvas, const TCamera& camera) {
  const double ppm = camera.WorldToScreenExtent(1);
  const QRectF screen = QRectF(camera.fS1, camera.fS2).normalized();
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  for (b2Body* body : m_wake.m_particles) {
    TBubbleCreationRec* rec = TBoatWake::Rec(body);
    const b2Fixture* fx = body->GetFixtureList();
    if (!rec || !fx || fx->GetType() != b2Shape::e_polygon) continue;
    const double f = std::min(1.0, rec->GetLifePercent());
    const double s = 0.4 * f + 0.25;  // metres
    const auto* poly = static_cast<const b2PolygonShape*>(fx->GetShape());
    const b2Vec2 at = body->GetWorldPoint(poly->m_vertices[0]);
    const QPointF c = camera.worldToScreen(ToQ(at));
    const TRGBAColor& col = rec->m_color;
    if (rec->m_type == btWave) {
      rec->m_WaveAngle += rec->m_WaveROC;
      if (rec->m_WaveAngle > 35 || rec->m_WaveAngle < -10) {
        rec->m_WaveAngle = std::clamp(rec->m_WaveAngle, -10.f, 35.f);
        rec->m_WaveROC = -rec->m_WaveROC;
      }
    }
    // Off screen: nothing to paint (the wave still moved above).
    const double reach = (1.5 + s) * ppm;
    if (!screen.adjusted(-reach, -reach, reach, reach).contains(c)) continue;
    // Circles are stamped from a pre-drawn disc of the particle's colour: a few thousand small
    // ellipses a frame are too slow through the path rasteriser.
    const QImage& disc = Disc(Rgba(col.r, col.g, col.b, 1).rgba());
    auto stamp = [&](QPointF at, double r) {
      canvas.drawImage(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r), disc);
    };
    if (rec->m_type == btWave) {
      canvas.setOpacity(std::clamp(col.a * ((1 - f) * 0.7 + 0.3), 0.0, 1.0));
      const double lift = -0.5 * DegSin(double(rec->m_WaveAngle)) * ppm;  // pixels, y down
      const double r1 = 0.75 * s * ppm, r2 = 0.45 * s * ppm, side = 0.5 * ppm;
      stamp(c, r1);
      stamp(c + QPointF(-side, lift), r2);
      stamp(c + QPointF(side, lift), r2);
    } else {
      canvas.setOpacity(std::clamp((1 - f) * 0.8 + 0.2, 0.0, 1.0));
      stamp(c, s * ppm);
    }
  }
  canvas.restore();
}

// --- friends' boats and gates -----------------------------------------------------------------

void TSceneExtras::DrawFriendsBoats(QPainter& canvas, const TCamera& camera) {
  m_friends.TurnToReportedCourses();
  const double ppm = camera.WorldToScreenExtent(1);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font;
  font.setPixelSize(10);
  canvas.setFont(font);
  for (b2Body* body : m_friends.m_boats) {
    const QPointF c = camera.worldToScreen(ToQ(body->GetPosition()));
    const double course = CourseOfAngle(body->GetAngle());
    canvas.save();
    canvas.translate(c);
    canvas.rotate(course);
    if (!fFriendBoatPicture.isNull()) {
      const QRectF r(-2 * ppm, -5 * ppm, 4 * ppm, 10 * ppm);
      canvas.drawImage(r, fFriendBoatPicture);
    } else {
      QPolygonF hull;
      for (const b2Vec2& v : HullOutline()) hull << QPointF(v.x * ppm, -v.y * ppm);
      canvas.setPen(QPen(Qt::white, 1));
      canvas.setBrush(QColor(255, 255, 255, 200));
      canvas.drawPolygon(hull);
    }
    canvas.restore();
    if (const TFriendBoatCreationRec* rec = TFriendsBoatsBodies::Rec(body)) {
      canvas.setPen(Qt::white);
      canvas.drawText(QRectF(c.x() - 60, c.y() + 5.5 * ppm, 120, 14), Qt::AlignCenter,
                      QString::fromStdString(rec->m_Boatname));
    }
  }
  canvas.restore();
}

void TSceneExtras::DrawGates(QPainter& canvas, const TCamera& camera) {
  const double ppm = camera.WorldToScreenExtent(1);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  QFont font;
  font.setPixelSize(10);
  canvas.setFont(font);
  for (const auto& g : fGates.Gates()) {
    b2Vec2 b1, b2;
    if (const b2Body* line = fGates.BodiesOf(*g).line) {
      const b2Fixture* fx = line->GetFixtureList();
      const auto* edge = static_cast<const b2EdgeShape*>(fx->GetShape());
      b1 = line->GetWorldPoint(edge->m_vertex1);
      b2 = line->GetWorldPoint(edge->m_vertex2);
    } else if (fLatLonToWorld) {
      b1 = fLatLonToWorld(g->fBuoy1.y, g->fBuoy1.x);
      b2 = fLatLonToWorld(g->fBuoy2.y, g->fBuoy2.x);
    } else {
      continue;
    }
    const QPointF s1 = camera.worldToScreen(ToQ(b1)), s2 = camera.worldToScreen(ToQ(b2));
    const QColor line = g->fCrossed ? Rgba(0, 0.8f, 0.8f, 0.5f) : Rgba(0.8f, 0.8f, 0, 1);
    canvas.setPen(QPen(line, 2));
    canvas.drawLine(s1, s2);
    // Buoys in the gate colour, with a dark rim and a glint so that they read as floats.
    const double r = TSceneGates::kBuoyRadius * ppm;
    for (int i = 0; i < (g->fBuoy2Visible ? 2 : 1); ++i) {
      const QPointF at = i == 0 ? s1 : s2;
      canvas.setPen(QPen(Rgba(0.4f, 0.08f, 0.08f, 1), std::max(1.0, r / 10)));
      canvas.setBrush(Rgba(0.8f, 0.2f, 0.2f, 1));
      canvas.drawEllipse(at, r, r);
      canvas.setPen(Qt::NoPen);
      canvas.setBrush(QColor(255, 255, 255, 110));
      canvas.drawEllipse(at - QPointF(r * 0.35, r * 0.35), r * 0.3, r * 0.3);
    }
    if (g->fGateSeq > 0) {
      canvas.setPen(line);
      const QPointF mid = (s1 + s2) / 2;
      canvas.drawText(QRectF(mid.x() - 20, mid.y() - 8, 40, 16), Qt::AlignCenter,
                      QString::number(g->fGateSeq));
    }
  }
  canvas.restore();
}
