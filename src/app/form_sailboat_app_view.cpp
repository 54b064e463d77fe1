// The sail view: view transform and zoom, the per-frame order of work, the layer list, the
// instrument labels and the 3D feed.
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/chart_window/chart_window_interface.h"
#include "app/form_sailboat_app.h"
#include "app/label_formats.h"
#include "app/sail_view_layers.h"
#include "app/scene_extras_layers.h"
#include "chart/chart_model.h"
#include "util/clock.h"
#include "util/text_forms.h"
#include "util/units.h"
#include "util_qt/ambient_sound.h"
#ifdef SAIL_HAVE_APP_SCENE
#include "app/scene/scene_art.h"
#include "app/scene/scene_extras.h"
#include "app/scene/tile_renderer.h"
#endif

namespace {
constexpr double kZoomSpan = 9.967602591792656588;  // 10 px/m at z = 0, 60 px/nm at z = 1

// A wind arrow picture (drawn here until the project's art is in): shaft and head pointing up
// the picture, i.e. where the wind blows to once rotated by the direction it comes from + 180.
QImage WindArrowPicture(QColor c) {
  QImage img(40, 150, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(c.darker(150), 1.5));
  p.setBrush(c);
  QPainterPath path;
  path.moveTo(20, 148);
  path.lineTo(38, 110);
  path.lineTo(26, 112);
  path.lineTo(26, 2);
  path.lineTo(14, 2);
  path.lineTo(14, 112);
  path.lineTo(2, 110);
  path.closeSubpath();
  p.drawPath(path);
  return img;
}
}  // namespace

void TFormSailboatApp::ResetView() {
  const double w = paintboxSailboat->width(), h = paintboxSailboat->height();
  FDrawer.FOffsetX = w / 2;
  FDrawer.FOffsetY = h / 2;
  FDrawer.SetScale(10);
  FDrawer.FCanvasHeight = 1.25 * h;
  FDrawer.fControlDimensions = QSizeF(w, h);
  UpdateCameraViewport();
  paintboxSailboat->update();
}

void TFormSailboatApp::UpdateCameraViewport() {
  const double w = paintboxSailboat->width(), h = paintboxSailboat->height();
  const b2Vec2 p1 = FDrawer.ScreenToWorld(QPointF(0, 0));
  const b2Vec2 p2 = FDrawer.ScreenToWorld(QPointF(w, h));
  camera.SetViewport(QPointF(p1.x, p1.y), QPointF(p2.x, p2.y), QPointF(0, 0), QPointF(w, h));
}

double TFormSailboatApp::ZoomValue() const { return (10 - FDrawer.FScaleX) / kZoomSpan; }

void TFormSailboatApp::SetZoomValue(double z) {
  FDrawer.SetScale(10 - kZoomSpan * z);
  UpdateCameraViewport();
  paintboxSailboat->update();
}

void TFormSailboatApp::StartZoomAnimation(double target) {
  fZoomAnimation.fStartValue = std::clamp(ZoomValue(), 0.0, 1.0);
  fZoomAnimation.fStopValue = target;
  fZoomAnimation.fInterval = 1.0;
  fZoomAnimation.Start();
}

void TFormSailboatApp::ZoomButton() { StartZoomAnimation(ZoomValue() < 0.5 ? 1 : 0); }

void TFormSailboatApp::WheelZoom(int delta) {
  double s = FDrawer.FScaleX;
  s = delta < 0 ? std::max(0.01, s * 0.9) : std::min(1000.0, s * 1.1);
  FDrawer.SetScale(s);
  UpdateCameraViewport();
  paintboxSailboat->update();
}

void TFormSailboatApp::ApplyPictureStyle() {
  QImage boat;
#ifdef SAIL_HAVE_APP_SCENE
  boat = scene_art::Picture(fSettings.cartoonStyle ? "boatCartoon" : "boatPhoto");
  if (tileRenderer) {
    tileRenderer->fTileBMP = scene_art::Picture(fSettings.cartoonStyle ? "seaCartoon" : "seaPhoto");
    tileRenderer->fTileSize = 100;
    tileRenderer->ResetBuffer();
  }
  fTrueWindSprite.SetBitmap(scene_art::Picture("windArrowTrue"));
  fAppWindSprite.SetBitmap(scene_art::Picture("windArrowApparent"));
  if (fSceneExtras) fSceneExtras->fFriendBoatPicture = boat;
#endif
  if (fTrueWindSprite.fBMP.isNull())
    fTrueWindSprite.SetBitmap(WindArrowPicture(QColor(60, 120, 255)));
  if (fAppWindSprite.fBMP.isNull())
    fAppWindSprite.SetBitmap(WindArrowPicture(QColor(255, 120, 160)));
  fBoatSprite.SetBitmap(boat);
  if (!boat.isNull()) fBoatSprite.fLados = QSizeF(boat.width(), boat.height());
  fBoatSprite.fCenter = QPointF(paintboxSailboat->width() / 2.0, paintboxSailboat->height() / 2.0);
  if (!fBoatSpriteHandle) fBoatSpriteHandle = std::make_unique<TSimSprite>(fBoatSprite);
  // Without a boat picture the hull is drawn from its physics shape.
  if (Scene())
    Scene()->m_Sailboat->SetHullSprite(boat.isNull() ? nullptr : fBoatSpriteHandle.get());
}

void TFormSailboatApp::PaintBackground(QPainter& canvas) {
  const QRectF r(0, 0, paintboxSailboat->width(), paintboxSailboat->height());
  if (!fSettings.drawSeaTiles || fSettings.pause) {
    canvas.fillRect(r, Qt::black);
    if (fSettings.pause) {
      QFont f = canvas.font();
      f.setPixelSize(10);
      canvas.setFont(f);
      canvas.setPen(QColor::fromRgba(0xFFFA8072));
      canvas.drawText(r, Qt::AlignCenter, "PAUSED");
    }
    return;
  }
#ifdef SAIL_HAVE_APP_SCENE
  if (tileRenderer && !tileRenderer->fTileBMP.isNull()) {
    tileRenderer->RenderToCanvas(canvas, camera);
    return;
  }
#endif
  // Until the sea pictures are in: a plain sea with wave marks on a 25 m lattice that move with
  // the view, so that the boat's motion shows.
  canvas.fillRect(r, QColor(0xFF1A5A78));
  const QRectF vp = camera.WorldViewport();
  const double step = 25;
  if (camera.WorldToScreenExtent(step) < 8) return;
  canvas.setPen(QPen(QColor(255, 255, 255, 50), 1.5));
  for (double x = std::floor(vp.left() / step) * step; x <= vp.right(); x += step)
    for (double y = std::floor(vp.top() / step) * step; y <= vp.bottom(); y += step) {
      const double jx = std::fmod(std::abs(y * 7.3), step * 0.6);
      const QPointF s = camera.worldToScreen(QPointF(x + jx, y));
      const double len = camera.WorldToScreenExtent(3);
      canvas.drawArc(QRectF(s.x() - len, s.y() - len / 3, len, len / 1.5), 30 * 16, 120 * 16);
    }
}

void TFormSailboatApp::BuildLayers() {
  TSceneExtras* extras = fSceneExtras.get();
  fLayers.Add(NewExtrasLayer(TExtrasLayer::Characters, extras));
  fLayers.Add(std::make_unique<TCoastlineLayer>(fPolyCache, fTerrain, FDrawer));
  fLayers.Add(std::make_unique<TWakeDotsLayer>());
  fLayers.Add(NewExtrasLayer(TExtrasLayer::WakeSprite, extras));
  fLayers.Add(std::make_unique<TPhysicsLayer>());
  fLayers.Add(std::make_unique<TSailsLayer>());
  fLayers.Add(NewExtrasLayer(TExtrasLayer::WakeBubbles, extras));
  fLayers.Add(NewExtrasLayer(TExtrasLayer::FriendsBoats, extras));
  fLayers.Add(NewExtrasLayer(TExtrasLayer::Birds, extras));
  fLayers.Add(std::make_unique<TWindArrowsLayer>(fTrueWindSprite, fAppWindSprite));
  fLayers.Add(NewExtrasLayer(TExtrasLayer::Coin, extras));
  fLayers.Add(NewExtrasLayer(TExtrasLayer::Gates, extras));
}

void TFormSailboatApp::paintboxSailboatPaint(QPainter& canvas) {
  BeginFrame();
  canvas.setRenderHint(QPainter::Antialiasing, pnlDbg->Antialiasing());
  PaintBackground(canvas);
  TSailboatTest* s = Scene();
  if (!s) return;
  FDrawer.SetCanvas(&canvas);
  s->m_textLine = 15;
  FDrawer.SetDefaultFontColor(0xFFFFFF00);
  FDrawer.SetDefaultFontColor(0xFF00FFFF);
  if (StepPhysics()) {
    FollowBoat();
    const b2Vec2 hull = s->m_Sailboat->getBoatPosition();
    const TSailViewFrame frame{canvas, camera, *s, fSettings, hull,
                               camera.worldToScreen(QPointF(hull.x, hull.y))};
    fLayers.Paint(frame);
    RefreshLabels();
    fAmbient->SetLevels(s->m_Sailboat->State().AWS, s->m_Sailboat->State().speed,
                        fSettings.playSounds);
    Feed3DWindow();
  }
  FDrawer.SetCanvas(nullptr);
}

void TFormSailboatApp::BeginFrame() {
  fSession.FramePainted();
  fFrameTimes.Frame(Clock().Milliseconds());
  fZoomAnimation.Play();
  const bool hiLoaded = fChartModel && fChartModel->HiChartLoaded();
  if (fSession.TakeTerrainCheck(Now(), fSettings.pause, hiLoaded)) CheckTerrainRebuild();
}

bool TFormSailboatApp::StepPhysics() {
  const bool wasPaused = fSettings.pause;
  if (!fSettings.pause || fSettings.singleStep) {
    Scene()->Step(fSettings, FDeltaTime);
    FDeltaTime = 0;
  }
  return !wasPaused;
}

void TFormSailboatApp::FollowBoat() {
  UpdateCameraViewport();
  const b2Vec2 hull = Scene()->m_Sailboat->getBoatPosition();
  camera.centerCameraAtWorldPos(QPointF(hull.x, hull.y));
}

void TFormSailboatApp::RefreshLabels() {
  const TSailboat& b = *Scene()->m_Sailboat;
  fCourse->ShowCourseAndHeel(b);
  UpdateInstrumentLabels();
  UpdateSailTensionLabels();
}

void TFormSailboatApp::UpdateInstrumentLabels() {
  const TSailboat& b = *Scene()->m_Sailboat;
  // Every fifth frame leaves these labels as they are.
  ++fLabelCounter;
  if (fLabelCounter % 5 != 0) {
    layoutControlsMain->ShowInstruments(b);
    fCourse->ShowCourseText(layoutControlsMain->CourseLabel()->text());
    rectWindInfo->setVisible(fSettings.showWindInfo);
    if (fSettings.showWindInfo) {
      rectWindInfo->ShowWind(b, fSettings.boatAnchorReleased);
      layoutMonitor->ShowKeelAngle(b, fSettings.boatAnchorReleased);
    }
    fCourse->ShowTimeAndPosition(fSettings.showPosition, b.PositionReference());
    // The log takes the metres sailed once they are enough for a step; the boat's odometer then
    // starts again.
    double sailed = Scene()->m_Sailboat->OdometerMetres();
    if (fSession.LogDistance(sailed)) {
      Scene()->m_Sailboat->EmptyOdometer();
      layoutMonitor->ShowOdometer(fSession.OdometerNM());
    }
  }
  if (layoutControlsMain->AutopilotShown()) UpdateAutopilotLabels();
  updateCoinsLabel();
}

void TFormSailboatApp::UpdateSailTensionLabels() {
  layoutTensions->setVisible(fSettings.showSailTensions);
  if (fSettings.showSailTensions) layoutTensions->ShowTensions(*Scene()->m_Sailboat);
}

void TFormSailboatApp::updateCoinsLabel() { layoutMonitor->ShowCoins(fSession.Coins()); }

void TFormSailboatApp::SetCoins(int coins) {
  fSession.SetCoins(coins);
  updateCoinsLabel();
}

void TFormSailboatApp::updateRegattaLabels() {
  const bool inRace = fRegatta->fIsInRace();
  layoutMonitor->ShowRace(inRace, inRace ? fRegatta->fRegattaName() : QString());
  if (inRace) {
    updateRegattaClassifLabel();
    updateRegattaTimerLabel();
  }
  layoutMonitor->Fit();
}

void TFormSailboatApp::updateRegattaTimerLabel() {
  layoutMonitor->ShowRaceTimer(
      fRegatta->fIsInRace() ? FormatRegattaTimer(NowUTC(), fRegatta->fRegattaStart()) : QString());
}

void TFormSailboatApp::updateRegattaClassifLabel() {
  const int c = fRegatta->fRegattaClassif();
  layoutMonitor->ShowRaceRank(fRegatta->fIsInRace(), c);
}

void TFormSailboatApp::Feed3DWindow() {
  if (!f3DWindow || !f3DWindow->IsVisible()) return;
  const TSailboat& b = *Scene()->m_Sailboat;
  f3DWindow->Begin3DChange();
  try {
    const TSailboat::TState st = b.State();
    const double c = st.course * M_PI / 180;
    // The outline from the luff, turned with the boat and scaled to the 3D model.
    auto shape = [&](const TSailState& sail) {
      std::vector<QPointF> pts;
      for (const b2Vec2& q : sail.chain) {
        const b2Vec2 p = q - sail.chain.front();
        pts.emplace_back((p.x * std::cos(c) - p.y * std::sin(c)) * 0.06,
                         (p.x * std::sin(c) + p.y * std::cos(c)) * 0.06);
      }
      return pts;
    };
    const auto main = shape(st.mainSail);
    if (!main.empty()) f3DWindow->SetSailShape(0, main);
    if (b.BowSailType() != bstMainOnly) {
      const auto pts = shape(st.bowSail);
      if (!pts.empty()) f3DWindow->SetSailShape(1, pts);
    }
    f3DWindow->SetBowSail(static_cast<int>(b.BowSailType()));
    f3DWindow->SetBoatState(
        st.TWS, Scene()->m_TWD * 180 / M_PI, -Scene()->GetRudderAngle(), -st.boom,
        st.speed * kKnotsPerMetrePerSecond * kMetresPerNauticalMile / 3600 * 4.5, st.heel,
        st.course);
#ifdef SAIL_HAVE_APP_SCENE
    if (fSceneExtras) {
      const b2Vec2 hull = b.getBoatPosition();
      int mark = 1;
      for (const auto& g : fSceneExtras->Gates()) {
        if (mark > 4) break;
        const TGateBodies& bodies = fSceneExtras->BodiesOf(*g);
        if (!bodies.buoy1 || !bodies.buoy2) continue;
        for (b2Body* buoy : {bodies.buoy1, bodies.buoy2}) {
          const b2Vec2 d = 0.3f * (buoy->GetPosition() - hull);
          if (mark <= 4 && d.Length() < 500) f3DWindow->set3dMarks(mark++, d.x, d.y);
        }
      }
      for (const TCharacter3DState& ch : fSceneExtras->TakeChangedCharacters(hull))
        f3DWindow->set3DcharacterState(ch.id, ch.angle, ch.dx, ch.dy);
    }
#endif
  } catch (...) {
    f3DWindow->End3DChange();
    throw;
  }
  f3DWindow->End3DChange();
}
