// The main window's life: start-up, the scene, the clock, the once-a-second work, pause, release,
// reset, the coastline import and the message board.
#include "app/form_sailboat_app.h"
#include "util/units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QMessageBox>
#include <cstdio>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSensor>
#include <cmath>

#include "app/chart_window/chart_window_interface.h"
#include "app/first_run_hint.h"
#include "app/form_dump.h"
#include "app/label_formats.h"
#include "app/start_position.h"
#include "chart/chart_model.h"
#include "sim/terrain_bodies.h"
#include "util/clock.h"
#include "util/data_folder.h"
#include "util/number_format.h"
#include "util/save_steps.h"
#include "util/state_box.h"
#include "util_qt/ambient_sound.h"
#ifdef SAIL_HAVE_APP_SCENE
#include "app/scene/scene_art.h"
#include "app/scene/scene_extras.h"
#include "app/scene/tile_renderer.h"
#else
// Built without the scene extras: the window holds none (the pointers stay empty).
class TSceneExtras {};
class TzelTileRenderer {};
class TSceneSounds {};
#endif

Q_LOGGING_CATEGORY(lcFrames, "tarv.frames", QtInfoMsg)

namespace {
// How long after the first show the chart window is brought in front of this one (the window
// manager maps this window in the meantime).
const int kChartRaiseDelayMs = 400;
}  // namespace

std::vector<TTestEntry>& TestEntries() {
  static std::vector<TTestEntry> entries = [] {
    std::vector<TTestEntry> e;
    e.push_back({"aa_Sailboat", [](TSettings& s) { return std::make_unique<TSailboatTest>(s); }});
    std::sort(e.begin(), e.end(), [](const TTestEntry& a, const TTestEntry& b) {
      return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return e;
  }();
  return entries;
}

TFormSailboatApp::TFormSailboatApp(IRegattaWindow* regatta, IChartWindow* carta, QWidget* parent)
    : QWidget(parent),
      fRegatta(regatta),
      fCarta(carta),
      fChartModel(carta ? &carta->ChartModel() : nullptr) {
  setObjectName("FormSailboatApp");
  setWindowTitle(tr("TARV Tarvik Bay Sailing Club"));
  resize(1280, 800);
  if (!fRegatta) {
    fOfflineRegatta = std::make_unique<TOfflineRegattaWindow>();
#ifdef SAIL_HAVE_APP_SCENE
    fOfflineRegatta->fPlay = [this](const QString& name) {
      if (!fSounds) fSounds = std::make_unique<TSceneSounds>();
      fSounds->Play(name);
    };
#endif
    fRegatta = fOfflineRegatta.get();
  }
  EnsureTarvDataFolder();
  fZoomAnimation.fOnProgress = [this] { SetZoomValue(fZoomAnimation.fValue); };
  BuildWidgets();
  StateBox = new TfmxStateBox(this);
  StateBox->Loaded();
  StateBox->SetSaveFormPosition(true);  // the window came back at its default place
  StateBox->SetCompList({"cbShowWake", "cbShowSeaTiles", "cbShowPositionalInfo",
                         "cbShowTrueWindArrow", "cbShowApparentWindArrow", "cbShowCamber",
                         "chkJoints", "cbShowSailTensions", "cbShowWindInfo", "cbCartoonTextures",
                         "cbSounds", "trackbarRudder", "trackBarJibSheet", "trackbarMainSheet"});
  fFirstRunHint = new TFirstRunHint(this, StateBox->IniFileName());
  paintboxSailboat->fSolidOverlays.push_back(fFirstRunHint);
  StateBox->OnCustomSave = [this](TfmxStateBox*, QSettings& ini) { StateBoxCustomSave(ini); };
  StateBox->OnCustomRetrieve = [this](TfmxStateBox*, QSettings& ini) {
    StateBoxCustomRetrieve(ini);
  };
  ApplyVisibilityOptions();
  ApplySimulationOptions();
  ApplyModeOption();
  FCadencer = new TXCadencer(this);
  FCadencer->FOnProgress = [this](double dt, double t) { CadencerProgress(dt, t); };
  // One frame per display refresh: a 1 ms clock painted as fast as the machine could (a whole
  // core while the boat lay moored). The physics keeps its fixed steps whatever the rate.
  if (const QScreen* sc = screen()) FCadencer->SetInterval(FrameIntervalMs(sc->refreshRate()));
  FDrawer.fControlDimensions = QSizeF(paintboxSailboat->width(), paintboxSailboat->height());
#ifdef SAIL_HAVE_APP_SCENE
  tileRenderer = std::make_unique<TzelTileRenderer>();
  fSceneExtras = std::make_unique<TSceneExtras>(
      [this](double lat, double lon) { return latlonToBox2D(lat, lon); },
      static_cast<uint32_t>(Clock().Milliseconds()));
  fSceneExtras->fGetBoatSpeedKnots = [this] {
    return Scene() ? Scene()->m_Sailboat->State().speed * kKnotsPerMetrePerSecond : 0.0;
  };
  fSceneExtras->fOnPlaySound = [this](const std::string& name) {
    if (fSettings.playSounds) fRegatta->playSound(QString::fromStdString(name));
  };
  fSceneExtras->fOnGateCrossed = [this](int id, const std::string& token) {
    if (fCarta) fCarta->RaceGateCrossed(id);
    fRegatta->DoGetGateCrossed(id, QString::fromStdString(token));
  };
  fSceneExtras->fOnHornSound = [this] { playHornSound(); };
  fSceneExtras->fOnCoinSound = [this] { playCoinSound(); };
  fSceneExtras->fOnInsertMark = [this](const std::string& name, double lat, double lon, int icon) {
    if (fChartModel) fChartModel->InsertMark(name, lat, lon, icon);
  };
  fSceneExtras->fOnDeleteMarks = [this](const std::string& prefix) {
    if (fChartModel) fChartModel->DeleteMarks(prefix);
  };
  fSceneExtras->fOnCoinsChanged = [this](int coins) {
    fSession.SetCoins(coins);
    updateCoinsLabel();
  };
#endif
  ApplyPictureStyle();
  BuildLayers();
  fAmbient = new TAmbientSound(this);
  TimerUpdatePosicao.setInterval(1000);
  connect(&TimerUpdatePosicao, &QTimer::timeout, this, [this] { TimerUpdatePosicaoTimer(); });
  TimerUpdatePosicao.start();
  TimerSaveState.setInterval(kStateSaveIntervalMs);
  connect(&TimerSaveState, &QTimer::timeout, this, [this] {
    if (fFirstShow) return;  // nothing restored yet: the file keeps the last session's state
    try {
      StateBox->WriteStateToIni();
    } catch (const std::exception&) {
      // The quit's save reports a state file that cannot be written.
    }
  });
  TimerSaveState.start();
  if (fCarta) fCarta->SetOnHighResChartLoaded([this] { OnHighResChartLoaded(); });
  if (fCarta) fCarta->SetOnHighResChartFailed([this](const QString& why) { OnHighResChartFailed(why); });
  // The chart draws the gates the scene holds and, in a race, the next one's course and distance.
  if (fCarta) fCarta->SetRaceSource([this] {
    TRaceState r;
    if (fRegatta->fIsInRace())
      r.raceKey = (fRegatta->fRegattaName() + "@" + QString::number(fRegatta->fRegattaStart(), 'f', 6)).toStdString();
#ifdef SAIL_HAVE_APP_SCENE
    for (const auto& g : fSceneExtras->Gates()) r.gates.push_back(*g);
#endif
    if (Scene()) {
      const auto& ref = Scene()->m_Sailboat->PositionReference();
      r.haveBoat = true;
      r.boat = {ref.lat, ref.lon};
    }
    return r;
  });
  ResetView();
}

TFormSailboatApp::~TFormSailboatApp() {
  FCadencer->SetEnabled(false);
  TimerUpdatePosicao.stop();
  TimerSaveState.stop();
  if (fCarta) fCarta->SetOnHighResChartLoaded(nullptr);
  if (fCarta) fCarta->SetOnHighResChartFailed(nullptr);
#ifdef SAIL_HAVE_APP_SCENE
  if (fSceneExtras) fSceneExtras->DetachScene();
#endif
  fSailboatSimulation.reset();
}

void TFormSailboatApp::showEvent(QShowEvent*) { FormActivate(); }

void TFormSailboatApp::FormActivate() {
  if (fFirstShow) {
    fLoadingFromIni = true;
    try {
      StateBox->ReadStateFromIni();
    } catch (const std::exception&) {
      // Reading the window state never stops the start.
    }
    fLoadingFromIni = false;
    RestartSimulation();
    RestoreBoatState();
    if (fCarta) {
      fCarta->SetOnHighResChartLoaded([this] { OnHighResChartLoaded(); });
      fCarta->Window()->show();
      fCarta->FormShow();
      // This window is mapped after its first activation: raised at once the chart window
      // would end up behind it, so it is raised once both are on screen.
      QPointer<QWidget> carta(fCarta->Window());
      QTimer::singleShot(kChartRaiseDelayMs, this, [carta] {
        if (carta && carta->isVisible()) BringToFront(carta);
      });
    }
  }
  ResetView();
  ApplyVisibilityOptions();
  ApplySimulationOptions();
  if (fFirstShow) {
    fRegatta->goToInitialLogin();
    const QString name = fRegatta->getBoatname();
    if (!name.isEmpty()) {
      SetBoatName(name);
      LogTARVmsgBox("Hello TARV. This is " + name);
    }
    ShowMonitorBar(true);
    ShowControlPanel(true);
    fFirstRunHint->ShowIfNew();
    LayoutOverlays();
    // The rope pictures follow the restored bars once the panel has its final width.
    layoutControlsMain->SetJibRope(1 - layoutControlsMain->JibSheetBar()->value() / 100.0);
    layoutControlsMain->SetMainRope(1 - layoutControlsMain->MainSheetBar()->value() / 100.0);
    fFirstShow = false;
  }
}

void TFormSailboatApp::SetBoatName(const QString& aBoatname) {
  toolbar->SetBoatName(aBoatname);
  LayoutOverlays();  // the tool bar takes the name's width
}

void TFormSailboatApp::RestartSimulation() {
  ResetView();
#ifdef SAIL_HAVE_APP_SCENE
  if (fSceneExtras) fSceneExtras->DetachScene();
#endif
  fSailboatSimulation.reset();
  fTerrain = nullptr;
  fSailboatSimulation = TestEntries().front().ClassType(fSettings);
  TSailboatTest* s = fSailboatSimulation.get();
  s->m_InvertedY = false;
  s->SetDebugDrawer(&FDrawer);
  s->SetTesterForm(this);
  s->m_Sailboat->SetDebugDrawer(&FDrawer);
  // The geographic reference sits where the boat starts: the hull's place at (0, 10) m, at sea
  // until the regatta window gives the boat its stored position.
  s->m_Sailboat->AnchorPositionReferenceAtHull();
  s->m_Sailboat->setBoatLatLon(kDefaultStartLat, kDefaultStartLon);
  s->m_Sailboat->SetHullSprite(fBoatSprite.fBMP.isNull() ? nullptr : fBoatSpriteHandle.get());
  s->m_Sailboat->SetRotationBrake(
      static_cast<float>(StrToFloatDef(pnlDbg->RotBreakEdit()->text().toStdString(), 0.0)));
  ConnectScene();
  ApplySimulationOptions();
  // The new scene takes the rudder and the sheets the bars show (restored from the window state
  // at the first start, moved to their reset places by a reset).
  trackbarRudderChange();
  trackbarJibSheetChange();
  trackbarMainSheetChange();
  FCadencer->Reset();
  FCadencer->SetEnabled(true);
}

void TFormSailboatApp::ConnectScene() {
  TSailboatTest* s = Scene();
  s->OnCrash = [this] { playCrashSound(); };
#ifdef SAIL_HAVE_APP_SCENE
  if (fSceneExtras) {
    fSceneExtras->AttachScene(s->GetWorld(), s->HullBody(), s->m_Sailboat->RudderBody());
    s->OnWakeUpdate = [this](double twd, double tws) {
      TSailboat& b = *Scene()->m_Sailboat;
      TWakeBoatState w;
      w.hullPos = b.getBoatPosition();
      w.heading = b.getBoatSpeedVersor();
      w.rudderPos = b.State().rudderPosition;
      w.TWD = twd;
      w.TWS = tws;
      w.released = Scene()->boatIsFreeToMove();
      fSceneExtras->UpdateWake(w);
    };
    s->OnBeginContact = [this](b2Contact* c) {
      fSceneExtras->checkCrossingOfGates(c->GetFixtureA()->GetBody(), c->GetFixtureB()->GetBody());
    };
    fSceneExtras->CreateGatesB2dBodies();
  }
#endif
}

void TFormSailboatApp::ResetTest() {
  layoutControlsMain->ShowAutopilot(false, 0);
  toolbar->ReleaseButton()->show();
  LayoutOverlays();
  fSettings.boatAnchorReleased = false;
  RestartSimulation();
  // The stored position goes to the new scene (asked before it, it would be lost with the old).
  fRegatta->setBoatLatLon();
  UpdateAutopilotControls();
}

void TFormSailboatApp::CadencerProgress(double deltaTime, double newTime) {
  if (!Scene()) {
    FCadencer->SetEnabled(false);
    return;
  }
  if (fSettings.pause) return;
  // Ticks come faster than frames are painted: the elapsed times add up until the next paint
  // consumes them, so that physics time keeps pace with the wall clock.
  FDeltaTime += deltaTime;
  FNewTime = newTime;
  // The view changes only when the world has moved a physics step: a frame between two steps
  // would paint the same picture again. A moored boat barely moves: its view is painted every
  // few steps (the physics still runs every step's time at the next frame). Zoom, pan and the
  // controls ask for their own frames.
  if (!fSettings.realTime || Scene()->m_RemainTime + FDeltaTime > FramePeriodSeconds())
    paintboxSailboat->RequestFrame();
  if (fTiltSensor && fTiltSensor->isActive() && !Scene()->getAutopilotEnabled()) {
    const QSensorReading* r = fTiltSensor->reading();
    if (r && r->valueCount() > 0) {
      const double v = r->value(0).toDouble() + 50;
      if (std::isfinite(v) && v > 0 && v < 100) layoutControlsMain->RudderBar()->setValue(static_cast<int>(v));
    }
  }
}

double TFormSailboatApp::FramePeriodSeconds() const {
  return fSettings.boatAnchorReleased ? kPhysicsStepL : kMooredFrameSeconds;
}

int TFormSailboatApp::FrameIntervalMs(double refreshRate) {
  const double hz = refreshRate > 0 ? refreshRate : 60;
  return std::max(1, static_cast<int>(std::floor(1000.0 / hz)));
}

void TFormSailboatApp::TimerUpdatePosicaoTimer() {
  const TDateTime now = Now();
  qCDebug(lcFrames, "%s", fFrameTimes.TakeSummary().c_str());
  if (Scene()) {
    Scene()->SecondTick();
    if (fCarta) {
      const auto& ref = Scene()->m_Sailboat->PositionReference();
      fChartModel->SetBoatPosition({ref.lat, ref.lon});
    }
  }
  layoutMonitor->ShowFPS(fSession.TakeFPS(now));
  if (fSession.TakeCharacterRelease(now)) {
#ifdef SAIL_HAVE_APP_SCENE
    if (fSceneExtras && Scene()) {
      TSailboat& b = *Scene()->m_Sailboat;
      fSceneExtras->addRandomAnimatedCharacter(
          TSceneExtras::BoatView(camera, b.getBoatPosition(), b.State().course));
    }
#endif
  }
  if (fSession.WindUpdateDue(now)) doUpdateWindFromTARV();
  if (fSession.TakeMessageClose(now, !rectTARVmessages->isHidden()) && fRegatta->getIsLogged())
    rectTARVmessages->hide();
}

void TFormSailboatApp::doUpdateWindFromTARV() {
  float tws = 0, twd = 0;
  if (Scene()) {
    switch (fSession.WindSource(fRegatta->getCurrentWind(tws, twd))) {
      case TWindSource::Regatta:
        Scene()->SetTrueWindFrom(tws, twd);
        break;
      case TWindSource::Manual:
        Scene()->SetTrueWind(b2Vec2(fSession.ManualWindX(), fSession.ManualWindY()));
        Scene()->m_TWD = fSession.ManualWindTWD();
        break;
      case TWindSource::Calm:
        Scene()->SetTrueWind(b2Vec2(0, 0));
        Scene()->m_TWD = 0;
        break;
    }
  }
  fSession.WindUpdated(Now());
}

b2Vec2 TFormSailboatApp::latlonToBox2D(double aLat, double aLon) const {
  if (!Scene()) return b2Vec2(0, 0);
  return LatLonToBox2D(Scene()->m_Sailboat->PositionReference(), aLat, aLon);
}

void TFormSailboatApp::setBoatLatLon(double aLat, double aLon) {
  if (Scene()) Scene()->m_Sailboat->setBoatLatLon(aLat, aLon);
  fSession.ForgetTerrainImport();
}

bool TFormSailboatApp::importBoatVars(double& aLat, double& aLon, double& aSOG, double& aCap,
                                      double& aTWS, double& aTWD, double& aTWA,
                                      int& aSailNumber) const {
  if (!Scene()) return true;
  const TSailboat& b = *Scene()->m_Sailboat;
  aLat = b.PositionReference().lat;
  aLon = b.PositionReference().lon;
  const TSailboat::TState st = b.State();
  aSOG = st.speed * kKnotsPerMetrePerSecond;
  aCap = st.course;
  aTWS = st.TWS;
  aTWD = st.TWD;
  aTWA = st.TWA;
  static const int kSailNumber[] = {1, 2, 3, 4};  // jib, genoa, spinnaker, main only
  aSailNumber = kSailNumber[b.BowSailType()];
  return true;
}

void TFormSailboatApp::DoPauseBox2DSimulation(bool bPause) {
  fSettings.pause = bPause;
  // A paused sea is a silent one (the frames that set the ambient levels stop too).
  if (bPause && fAmbient) fAmbient->SetLevels(0, 0, false);
  UpdatePauseControls();
  paintboxSailboat->update();
}

void TFormSailboatApp::SingleStep() {
  fSettings.pause = true;
  fSettings.singleStep = true;
  UpdatePauseControls();
  paintboxSailboat->update();
}

void TFormSailboatApp::UpdatePauseControls() {
  toolbar->ShowPaused(fSettings.pause);
  drawerMenu->ShowPaused(fSettings.pause);
}

void TFormSailboatApp::DoReleaseBoat() {
  if (!fChartModel || !fChartModel->HiChartLoaded()) throw Exception("loading chart. wait..");
  if (!Scene()) return;
  Scene()->ReleaseBoat();
  toolbar->ReleaseButton()->hide();
  LayoutOverlays();
  Scene()->resetChronomerters();
}

void TFormSailboatApp::OnHighResChartLoaded() {
  RebuildTerrain();
  toolbar->ReleaseButton()->setText(tr("Release boat"));
  LayoutOverlays();  // the longer caption needs a wider tool bar
  // The chart window opens on the coastline around the boat.
  if (fCarta && Scene()) {
    const auto& ref = Scene()->m_Sailboat->PositionReference();
    fCarta->CenterAtNow({ref.lat, ref.lon});
  }
}

void TFormSailboatApp::OnHighResChartFailed(const QString& aWhy) {
  // Without it the button said "Wait.." for ever.
  toolbar->ReleaseButton()->setText(tr("No coastline"));
  LayoutOverlays();
  ShowError(tr("The detailed coastline could not be read:\n%1\nThe boat cannot be released "
               "without it (it is the land the boat meets). The chart still shows the coarser "
               "coastlines; put a whole file in the data folder and start again.")
                .arg(aWhy));
}

void TFormSailboatApp::DoResetBoat() {
  if (!Scene()) return;
  const TBowSailType bowSail = Scene()->m_Sailboat->BowSailType();
  const float outhaul = Scene()->m_Sailboat->getOutHaulLength();
  // The bars' places after a reset: rudder amidships, the sheets trimmed for a first reach.
  layoutControlsMain->RudderBar()->setValue(50);
  layoutControlsMain->MainSheetBar()->setValue(56);
  layoutControlsMain->JibSheetBar()->setValue(62);
  const auto ref = Scene()->m_Sailboat->PositionReference();
  ResetTest();
  TSailboat& b = *Scene()->m_Sailboat;
  b.RestartAtLastKnownPosition(ref);
  b.SetBowSailType(bowSail);
  trackbarJibSheetChange();  // the bow sheet bar trims the bow sail the boat has again
  b.SetOutHaulLength(outhaul);
  doUpdateWindFromTARV();
  fSession.ForgetTerrainImport();
}

void TFormSailboatApp::RebuildTerrain() {
  if (!fChartModel || !fChartModel->HiChartLoaded() || !Scene()) return;
  fSession.TerrainRebuildStarted();
  fPolyCache.Polygons.clear();
  const auto& ref = Scene()->m_Sailboat->PositionReference();
  const double lat = ref.lat, lon = ref.lon;
  const double c = std::cos(lat * M_PI / 180.0);
  if (std::abs(c) < 1e-12) return;
  fChartModel->MakeClippedMap(lat - 0.1, lon - 0.1 / c, lat + 0.1, lon + 0.1 / c, fPolyCache);
  std::vector<std::vector<TGeoVertex>> polys;
  polys.reserve(fPolyCache.Polygons.size());
  for (const TChtSlimPolygon& p : fPolyCache.Polygons) {
    std::vector<TGeoVertex> v;
    v.reserve(p.Points.size());
    for (const TPointF& pt : p.Points) v.push_back({pt.x, pt.y});
    polys.push_back(std::move(v));
  }
  fTerrain = BuildTerrainBodies(Scene()->GetWorld(), fTerrain, polys, ref);
  Scene()->SetCoastlineBody(fTerrain);
  fSession.TerrainImported(lat, lon);
#ifdef SAIL_HAVE_APP_SCENE
  if (fSceneExtras) fSceneExtras->CreateGatesB2dBodies();
#endif
  if (f3DWindow) {
    if (fPolyCache.Polygons.empty())
      f3DWindow->setTerrainBitmap(false, QImage());
    else
      f3DWindow->setTerrainBitmap(true, RenderTerrainPicture());
  }
}

QImage TFormSailboatApp::RenderTerrainPicture() const {
  QImage img(512, 512, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  if (!Scene()) return img;
  const auto& ref = Scene()->m_Sailboat->PositionReference();
  const double c = std::cos(ref.lat * M_PI / 180.0);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (const TChtSlimPolygon& poly : fPolyCache.Polygons) {
      QPolygonF q;
      for (const TPointF& v : poly.Points) {
        const double E = -(v.x - ref.lon) * kMetresPerDegree * c,
                     N = (v.y - ref.lat) * kMetresPerDegree;
        q << QPointF(256 + E * 0.3 / 3000 * 512, 256 - N * 0.3 / 3000 * 512);
      }
      p.drawPolygon(q);
    }
  }
  // The blur of radius 8, through a graphics scene (the widgets' own blur filter).
  QGraphicsScene scene;
  auto* item = scene.addPixmap(QPixmap::fromImage(img));
  auto* blur = new QGraphicsBlurEffect;
  blur->setBlurRadius(8);
  item->setGraphicsEffect(blur);
  QImage out(512, 512, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::black);
  QPainter p(&out);
  scene.render(&p, QRectF(0, 0, 512, 512), QRectF(0, 0, 512, 512));
  return out;
}

void TFormSailboatApp::CheckTerrainRebuild() {
  if (!Scene()) return;
  const auto& ref = Scene()->m_Sailboat->PositionReference();
  if (fSession.MovedFromTerrainImport(ref.lat, ref.lon)) RebuildTerrain();
}

void TFormSailboatApp::LogTARVmsgBox(const QString& aMsg) {
  rectTARVmessages->Add(MessageBoardLine(Now(), aMsg, fTimePrevLogMsg));
  fSession.MessageShown(Now());
}

void TFormSailboatApp::AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat,
                                           TDateTime aPosTime, double aLat, double aLon,
                                           const QString& aPointText, b2Vec2, QRgb aDefaultColor) {
  if (fCarta)
    fCarta->AddPointToBoatTrack(aTrackname, bIsMyBoat, aPosTime, {aLat, aLon}, aPointText,
                                aDefaultColor);
}

void TFormSailboatApp::addPtToCurrentTrack() {
  if (!Scene() || !fCarta) return;
  const auto& ref = Scene()->m_Sailboat->PositionReference();
  fCarta->AddPointToBoatTrack("TR_" + fRegatta->getBoatname(), true, NowUTC(), {ref.lat, ref.lon},
                              QString(), static_cast<QRgb>(-256));
  fCarta->FollowBoat({ref.lat, ref.lon});
}

void TFormSailboatApp::FullRebuildCarta() {
  if (fChartModel) fChartModel->Changed(chart::cmRepaint);
}

#ifdef SAIL_HAVE_APP_SCENE
void TFormSailboatApp::AddFriendBoat(const QString& aBoatname, float aLat, float aLon, float aSpd,
                                     float aCap) {
  fSceneExtras->AddFriendBoat(aBoatname.toStdString(), aLat, aLon, aSpd, aCap);
}
void TFormSailboatApp::ClearFriendsBoats() { fSceneExtras->ClearFriendsBoats(); }
int TFormSailboatApp::FriendsCount() const { return fSceneExtras->FriendsCount(); }
void TFormSailboatApp::ClearGates() { fSceneExtras->ClearGates(); }
TGate* TFormSailboatApp::AddGate(float aLat, float aLon, int aOrientation, int aLineLen,
                                 int aGateID, int aType, int aGateSeq, const QString& aGateToken,
                                 const QString& aName) {
  return fSceneExtras->AddGate(aLat, aLon, aOrientation, aLineLen, aGateID, aType, aGateSeq,
                               aGateToken.toStdString(), aName.toStdString());
}
void TFormSailboatApp::CreateGatesB2dBodies() { fSceneExtras->CreateGatesB2dBodies(); }
void TFormSailboatApp::AddCoin(int aFaceValue, const QString& aSig) {
  fSceneExtras->AddCoin(aFaceValue, aSig.toStdString());
}
#else
void TFormSailboatApp::AddFriendBoat(const QString&, float, float, float, float) {}
void TFormSailboatApp::ClearFriendsBoats() {}
int TFormSailboatApp::FriendsCount() const { return 0; }
void TFormSailboatApp::ClearGates() {}
TGate* TFormSailboatApp::AddGate(float, float, int, int, int, int, int, const QString&,
                                 const QString&) {
  return nullptr;
}
void TFormSailboatApp::CreateGatesB2dBodies() {}
void TFormSailboatApp::AddCoin(int, const QString&) {}
#endif

void TFormSailboatApp::playCrashSound() {
  if (fSettings.playSounds) fRegatta->playCrashSound();
}
void TFormSailboatApp::playHornSound() {
  if (fSettings.playSounds) fRegatta->playHornSound();
}
void TFormSailboatApp::playCoinSound() {
  if (fSettings.playSounds) fRegatta->playCoinSound();
}

void TFormSailboatApp::StateBoxCustomSave(QSettings& ini) {
  ini.setValue("TARV/Odometer", QString::fromStdString(fSession.OdometerText()));
  ini.setValue("TARV/Coins", fSession.Coins());
  // The boat came back heading 359 with the autopilot off and the rudder hard over.
  if (const TSailboatTest* s = Scene()) {
    ini.setValue("Boat/Heading", s->m_Sailboat->State().course);
    const int mode = s->m_Sailboat->getAutopilotModeNumber();
    ini.setValue("Boat/Autopilot", mode);
    ini.setValue("Boat/AutopilotTarget", s->m_Sailboat->getAutopilotTarget());
  }
}

void TFormSailboatApp::RestoreBoatState() {
  if (!fRestoredBoat.valid || !Scene()) return;
  fRestoredBoat.valid = false;
  TSailboatTest& s = *Scene();
  s.m_Sailboat->UpdateInstruments();
  s.TurnBoat(fRestoredBoat.heading - s.m_Sailboat->State().course);
  s.m_Sailboat->UpdateInstruments();
  s.SetAutopilot(fRestoredBoat.autopilot, fRestoredBoat.autopilotTarget);
  // Switching off centres the rudder bar: a restored autopilot-off keeps the restored bar.
  if (fRestoredBoat.autopilot != 0) UpdateAutopilotControls();
}

void TFormSailboatApp::StateBoxCustomRetrieve(QSettings& ini) {
  bool okH = false, okM = false, okT = false;
  const double heading = ini.value("Boat/Heading").toDouble(&okH);
  const int mode = ini.value("Boat/Autopilot").toInt(&okM);
  const double target = ini.value("Boat/AutopilotTarget").toDouble(&okT);
  // An edited or damaged value leaves the boat as a first start has it.
  if (okH && okM && okT && std::isfinite(heading) && std::isfinite(target) &&
      std::fabs(heading) <= 360 && std::fabs(target) <= 360 && mode >= 0 && mode <= 2)
    fRestoredBoat = {true, heading, mode, target};
  if (!fSession.Retrieve(ini.value("TARV/Odometer", "0").toString().toStdString(),
                         ini.value("TARV/Coins", "0").toString().toStdString()))
    return;
#ifdef SAIL_HAVE_APP_SCENE
  if (fSceneExtras) fSceneExtras->fCoinsCount = fSession.Coins();
#endif
  layoutMonitor->ShowOdometer(fSession.OdometerNM());
  updateCoinsLabel();
}

void TFormSailboatApp::closeEvent(QCloseEvent* e) {
  f3DWindow.reset();
  // Every save runs, whichever failed before it; none ends the program, each failure is shown.
  const std::vector<std::string> failed = RunEverySave({
      {"window state", [this] { StateBox->WriteStateToIni(); return std::string(); }},
      {"regatta state", [this] { fRegatta->SaveState(); return std::string(); }},
      {"chart", [this] { return fCarta ? fCarta->SaveAll().toStdString() : std::string(); }},
  });
  if (!failed.empty()) {
    QString text = tr("Not everything could be saved:");
    for (const std::string& line : failed) text += "\n" + QString::fromStdString(line);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (OnQuitSavesFailed) OnQuitSavesFailed(text);
    else QMessageBox::warning(this, windowTitle(), text);
  }
  FCadencer->SetEnabled(false);
  e->accept();
  QApplication::quit();
}

void TFormSailboatApp::DumpWorld() {
  if (!Scene()) return;
  DoPauseBox2DSimulation(true);
  QStringList lines{"===========================", "Test: TSailboatTest",
                    "Dumped at " + QString::fromStdString(FormatDateTime("hh:nn:ss", Now())),
                    "==========================="};
  auto add = [&](int level, const QString& s) { lines << QString(level * 3, ' ') + s; };
  b2World* w = Scene()->GetWorld();
  int bi = 0;
  for (b2Body* b = w->GetBodyList(); b; b = b->GetNext(), ++bi) {
    add(0, QString("body %1 {").arg(bi));
    add(1, QString("type = %1; position = (%2, %3); angle = %4;")
               .arg(b->GetType())
               .arg(b->GetPosition().x)
               .arg(b->GetPosition().y)
               .arg(b->GetAngle()));
    add(1, QString("linearVelocity = (%1, %2); mass = %3;")
               .arg(b->GetLinearVelocity().x)
               .arg(b->GetLinearVelocity().y)
               .arg(b->GetMass()));
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      add(1, "fixture {");
      add(2, QString("shape = %1; density = %2; friction = %3; restitution = %4;")
                 .arg(f->GetType())
                 .arg(f->GetDensity())
                 .arg(f->GetFriction())
                 .arg(f->GetRestitution()));
      add(2, QString("filter { category = %1; mask = %2; }")
                 .arg(f->GetFilterData().categoryBits)
                 .arg(f->GetFilterData().maskBits));
      add(1, "}");
    }
    add(0, "}");
  }
  int ji = 0;
  for (b2Joint* j = w->GetJointList(); j; j = j->GetNext(), ++ji)
    add(0, QString("joint %1 { type = %2; }").arg(ji).arg(j->GetType()));
  if (!fFormDump) fFormDump = std::make_unique<TFormDump>(this);
  fFormDump->SetLines(lines);
  fFormDump->show();
}
