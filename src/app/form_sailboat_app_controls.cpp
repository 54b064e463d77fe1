// The main window's parts put together: the panels made and wired, their layout over the sail
// view, and what the controls and keys do.
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPainter>
#include <QSensor>
#include <QSignalBlocker>
#include <cmath>

#include "app/chart_window/chart_window_interface.h"
#include "app/first_run_hint.h"
#include "app/form_sailboat_app.h"
#include "app/panel_widgets.h"
#include "app/scene_keys.h"
#include "util/number_format.h"
#include "util/state_box.h"
#ifdef SAIL_HAVE_APP_SCENE
#include "app/scene/scene_extras.h"
#endif

void TFormSailboatApp::BuildWidgets() {
  setStyleSheet(
      "QFrame#rectWindInfo, QFrame#layoutMonitor, QFrame#layoutTensions, QFrame#rectInstruments,"
      " QFrame#controlsBack, QFrame#pnlOptions, QFrame#drawerMenu, QFrame#rectTARVmessages,"
      " QFrame#pnlDbg, QFrame#PanelAutopilotBtns, QFrame#toolbar"
      " { background: rgba(10, 30, 50, 190); border-radius: 6px; }"
      // The panels the sail view's frames are not put under (TSailPaintBox::fSolidOverlays).
      " QFrame#rectWindInfo, QFrame#layoutMonitor, QFrame#layoutTensions, QFrame#rectInstruments,"
      " QFrame#controlsBack, QFrame#toolbar, QFrame#firstRunHint"
      " { background: rgb(10, 30, 50); }"
      " QFrame#zoomColumn QToolButton { background: rgb(33, 68, 102); }"
      // Panels with text to read sit on a nearly opaque ground.
      " QFrame#pnlOptions, QFrame#drawerMenu, QFrame#rectTARVmessages, QFrame#pnlDbg,"
      " QFrame#firstRunHint { background: rgba(10, 30, 50, 240); border-radius: 6px; }"
      " QLabel, QCheckBox, QRadioButton { color: #e8f4ff; }"
      " QToolButton, QPushButton { color: white; background: rgba(40, 80, 120, 220);"
      " border: 1px solid #6fa8dc; border-radius: 4px; padding: 2px 6px; }"
      " QToolButton:checked { background: #2e86de; }");
  paintboxSailboat = new TSailPaintBox(this);
  paintboxSailboat->OnPaint = [this](QPainter& p) { paintboxSailboatPaint(p); };
  paintboxSailboat->OnMouseDown = [this](QMouseEvent* e) { MouseDown(e); };
  paintboxSailboat->OnMouseMove = [this](QMouseEvent* e) { MouseMove(e); };
  paintboxSailboat->OnMouseUp = [this](QMouseEvent* e) { MouseUp(e); };
  paintboxSailboat->OnWheel = [this](QWheelEvent* e) { WheelZoom(e->angleDelta().y()); };
  paintboxSailboat->OnResize = [this] { ResetView(); };
  paintboxSailboat->grabGesture(Qt::PinchGesture);
  paintboxSailboat->OnPinch = [this](double ratio) {
    const double s = FDrawer.FScaleX * ratio;
    FDrawer.SetScale(ratio >= 1 ? std::min(1000.0, s) : std::max(0.01, s));
    UpdateCameraViewport();
    paintboxSailboat->update();
  };

  toolbar = new TToolBar(this);
  toolbar->OnMenu = [this] {
    drawerMenu->setVisible(drawerMenu->isHidden());
    drawerMenu->raise();
  };
  toolbar->OnAccount = [this] {
    fRegatta->gotoTARVmessages();
    CloseDrawer();
  };
  toolbar->OnChart = [this] { ChartButtonClick(); };
  toolbar->OnPanel = [this] { ShowControlPanel(!ControlPanelShown()); };
  toolbar->On3D = [this] { Show3DWindow(); };
  toolbar->OnPause = [this] {
    TogglePause();
    CloseDrawer();
  };
  toolbar->OnReset = [this] { AskResetBoat(); };
  toolbar->OnRelease = [this] {
    try {
      DoReleaseBoat();
    } catch (const Exception& e) {
      ShowError(QString::fromStdString(e.Message()));
    }
  };

  // Wind instruments (top left).
  rectWindInfo = new TWindPanel(this);

  // Compass tape, course and heel (top centre).
  fCourse = std::make_unique<TCourseReadout>(this);

  // Monitor bar (left): odometer, coins, frame rate, keel angle, regatta labels.
  layoutMonitor = new TMonitorBar(this);
  // Sail tensions.
  layoutTensions = new TSailTensionPanel(this);

  // Zoom column.
  zoomColumn = new TZoomColumn(this);
  zoomColumn->OnZoom = [this](QChar caption) {
    if (caption == 'Z')
      ZoomButton();
    else
      TypedChar(caption);
  };

  layoutControlsMain = new TControlPanel(this);
  WireControlPanel();
  BuildOptionsPanel();
  BuildDrawerMenu();
  BuildDebugPanel();
  rectTARVmessages = new TMessageBoard(this);
  paintboxSailboat->fSolidOverlays = {toolbar,        rectWindInfo,
                                      layoutMonitor,  layoutTensions,
                                      layoutControlsMain->Strip(), layoutControlsMain->Controls()};
  for (QToolButton* b : zoomColumn->Buttons())
    paintboxSailboat->fSolidOverlays.push_back(b);

  // The window gets the keys: no control keeps the focus from the paint box.
  for (QWidget* w : findChildren<QWidget*>())
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && w != paintboxSailboat)
      w->setFocusPolicy(Qt::NoFocus);
  paintboxSailboat->setFocus();
  LayoutOverlays();
}

void TFormSailboatApp::WireControlPanel() {
  TControlPanel* c = layoutControlsMain;
  c->OnToggle = [this] { ShowControlPanel(!ControlPanelShown()); };
  c->OnRudder = [this] { trackbarRudderChange(); };
  c->OnJibSheet = [this] { trackbarJibSheetChange(); };
  c->OnMainSheet = [this] { trackbarMainSheetChange(); };
  c->OnSail = [this](int tag) { SailButtonClick(tag); };
  c->OnOuthaul = [this](char key) { OuthaulKey(key); };
  c->OnAutopilotSwitch = [this] { AutopilotSwitchClick(); };
  c->OnAutopilotCourse = [this](int step) { AutopilotCourseClick(step); };
}

void TFormSailboatApp::BuildOptionsPanel() {
  pnlOptions = new TOptionsPanel(this);
  pnlOptions->OnViewOptions = [this] { ApplyVisibilityOptions(); };
  pnlOptions->OnPhysicsOptions = [this] { ApplySimulationOptions(); };
  pnlOptions->OnMode = [this] { ApplyModeOption(); };
  pnlOptions->OnCartoonStyle = [this](bool on) {
    if (on == fSettings.cartoonStyle) return;
    fSettings.cartoonStyle = on;
    ApplyPictureStyle();
    ResetView();
  };
  pnlOptions->OnSailVectors = [this](bool on) {
    if (Scene()) Scene()->fShowSailVectors = on;
  };
}

void TFormSailboatApp::BuildDrawerMenu() {
  drawerMenu = new TDrawerMenu(this);
  drawerMenu->OnAccount = [this] {
    fRegatta->gotoTARVmessages();
    CloseDrawer();
  };
  drawerMenu->OnPause = [this] {
    TogglePause();
    CloseDrawer();
  };
  drawerMenu->OnReset = [this] { AskResetBoat(); };
  drawerMenu->OnRegattas = [this] {
    fRegatta->gotoRegattas();
    CloseDrawer();
  };
  drawerMenu->OnOptions = [this] {
    pnlOptions->setVisible(pnlOptions->isHidden());
    if (!pnlOptions->isHidden()) pnlOptions->raise();
    CloseDrawer();
  };
  drawerMenu->OnMessages = [this] {
    rectTARVmessages->setVisible(rectTARVmessages->isHidden());
    if (!rectTARVmessages->isHidden()) rectTARVmessages->raise();
  };
  drawerMenu->OnDolphin = [this] {
#ifdef SAIL_HAVE_APP_SCENE
    if (fSceneExtras && Scene()) {
      TSailboat& b = *Scene()->m_Sailboat;
      fSceneExtras->DolphinButton(
          TSceneExtras::BoatView(camera, b.getBoatPosition(), b.State().course));
    }
#endif
  };
  drawerMenu->OnTiltSteering = [this](bool on) { TiltSteeringToggle(on); };
  drawerMenu->OnAbout = [this] {
    fRegatta->goToAboutBox();
    CloseDrawer();
  };
}

void TFormSailboatApp::BuildDebugPanel() {
  pnlDbg = new TDebugPanel(this);
  pnlDbg->OnRotBreak = [this] {
    try {
      RotBreakConfirm();
    } catch (const Exception& e) {
      ShowError(QString::fromStdString(e.Message()));
    }
  };
  pnlDbg->OnKey = [this](QChar key) { TypedChar(key); };
  pnlDbg->OnDumpWorld = [this] { DumpWorld(); };
  pnlDbg->OnSingleStep = [this] { SingleStep(); };
  // The hidden "test 2" button: a small unlabeled spot at the bottom right corner.
  btnTest2 = MakeButton(this, "btnTest2", "");
  btnTest2->setToolTip("test 2");
  btnTest2->setStyleSheet("background: transparent; border: none;");
  btnTest2->resize(16, 16);
  connect(btnTest2, &QToolButton::clicked, this, [this] {
    pnlDbg->setVisible(pnlDbg->isHidden());
    if (!pnlDbg->isHidden()) pnlDbg->raise();
  });
}

void TFormSailboatApp::resizeEvent(QResizeEvent*) { LayoutOverlays(); }

void TFormSailboatApp::LayoutOverlays() {
  const int W = width(), H = height();
  paintboxSailboat->setGeometry(0, 0, W, H);
  toolbar->adjustSize();
  toolbar->move(W - toolbar->width() - 8, 6);
  rectWindInfo->adjustSize();
  rectWindInfo->move(8, 6);
  fCourse->Place(W, toolbar->x(), toolbar->height());
  layoutMonitor->adjustSize();
  if (layoutMonitor->pos() == QPoint(0, 0))
    layoutMonitor->move(TMonitorBar::kShownLeft, rectWindInfo->height() + 20);
  layoutTensions->adjustSize();
  layoutTensions->move(W - layoutTensions->width() - 8, toolbar->height() + 14);
  zoomColumn->adjustSize();
  zoomColumn->move(W - zoomColumn->width() - 8, H / 2 - zoomColumn->height() / 2);
  // A slide still running was aimed at the old size: the panels are placed afresh.
  for (QWidget* w :
       {static_cast<QWidget*>(layoutControlsMain), static_cast<QWidget*>(layoutMonitor)})
    for (auto* a : w->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
      a->stop();
  layoutControlsMain->adjustSize();
  layoutControlsMain->resize(std::min(W - 16, std::max(layoutControlsMain->width(), 700)),
                             layoutControlsMain->height());
  const int panelX = (W - layoutControlsMain->width()) / 2;
  layoutControlsMain->move(panelX, layoutControlsMain->TopFor(fControlPanelOpen, H));
  pnlOptions->move((W - pnlOptions->width()) / 2, 70);
  drawerMenu->move(8, 50);
  // The message board stands on the left below the instrument bar, clear of the boat in the
  // middle of the view and of the control panel below.
  const int boardTop = layoutMonitor->y() + layoutMonitor->height() + 8;
  rectTARVmessages->setGeometry(
      8, boardTop, std::max(160, std::min(380, W / 2 - 48)),
      std::max(90, std::min(180, layoutControlsMain->y() - 8 - boardTop)));
  pnlDbg->move(8, H / 2 - pnlDbg->height() / 2);
  btnTest2->move(W - 18, H - 18);
  rectWindInfo->raise();
  fCourse->Raise();
  for (QWidget* w : std::initializer_list<QWidget*>{
           layoutMonitor, layoutTensions, zoomColumn, layoutControlsMain, toolbar, btnTest2,
           drawerMenu, pnlOptions, pnlDbg, rectTARVmessages})
    w->raise();
  if (fFirstRunHint) {
    fFirstRunHint->Place(W, H);
    fFirstRunHint->raise();
  }
}

// --- Track bars, sails, autopilot ---

void TFormSailboatApp::trackbarRudderChange() {
  if (!Scene() || Scene()->getAutopilotEnabled()) return;
  const int v = layoutControlsMain->RudderBar()->value();
  Scene()->SetRudderValue((v - 50) / 200.0 + 0.5);
  layoutControlsMain->ShowRudderValue(v);
}

void TFormSailboatApp::trackbarJibSheetChange() {
  if (!Scene()) return;
  const int v = layoutControlsMain->JibSheetBar()->value();
  const double s = 1 - v / 100.0;
  TSailboatTest& t = *Scene();
  switch (t.m_Sailboat->BowSailType()) {
    case bstJib:
      t.fJibSheetValue = s;
      break;
    case bstGenoa:
      t.fGenoaSheetValue = s;
      break;
    case bstSpi:
      t.fSpiSheetValue = s;
      break;
    case bstMainOnly:
      layoutControlsMain->ShowJibValue(v);
      return;
  }
  layoutControlsMain->SetJibRope(s);
  layoutControlsMain->ShowJibValue(v);
}

void TFormSailboatApp::trackbarMainSheetChange() {
  if (!Scene()) return;
  const int v = layoutControlsMain->MainSheetBar()->value();
  const double s = 1 - v / 100.0;
  Scene()->fMainSheetValue = s;
  layoutControlsMain->SetMainRope(s);
  layoutControlsMain->ShowMainValue(v);
}

void TFormSailboatApp::SailButtonClick(int tag) {
  if (!Scene()) return;
  static const TBowSailType kTypes[] = {bstJib, bstGenoa, bstSpi, bstMainOnly};
  if (tag < 0 || tag > 3) return;
  Scene()->m_Sailboat->SetBowSailType(kTypes[tag]);
  layoutControlsMain->ShowBowSailName(tr(Scene()->m_Sailboat->getBowSailName().c_str()));
  trackbarJibSheetChange();
}

void TFormSailboatApp::OuthaulKey(char key) {
  if (!Scene()) return;
  RunSceneKey(*Scene(), key);
  layoutControlsMain->ShowOuthaul(Scene()->m_Sailboat->getOutHaulLength());
}

void TFormSailboatApp::AutopilotSwitchClick() {
  if (!Scene()) return;
  Scene()->CycleAutopilot();
  UpdateAutopilotControls();
}

void TFormSailboatApp::AutopilotCourseClick(int tag) {
  if (!Scene()) return;
  Scene()->ChangeAutopilotTargetCourse(tag);
  UpdateAutopilotLabels();
}

void TFormSailboatApp::UpdateAutopilotControls() {
  const bool on = Scene() && Scene()->getAutopilotEnabled();
  layoutControlsMain->ShowAutopilot(on,
                                    Scene() ? Scene()->m_Sailboat->getAutopilotModeNumber() : 0);
  QSlider* rudder = layoutControlsMain->RudderBar();
  if (on) {
    UpdateAutopilotLabels();
  } else if (rudder->value() != 50) {
    rudder->setValue(50);
  } else {
    trackbarRudderChange();
  }
}

void TFormSailboatApp::UpdateAutopilotLabels() {
  if (!layoutControlsMain->AutopilotShown() || !Scene()) return;
  layoutControlsMain->ShowAutopilotTarget(
      Scene()->m_Sailboat->getAutopilotTarget(),
      QString::fromStdString(Scene()->m_Sailboat->getAutopilotModeStr()));
}

// --- Options ---

void TFormSailboatApp::ApplyVisibilityOptions() {
  if (fLoadingFromIni) return;
  pnlOptions->ReadViewOptions(fSettings);
  FDrawer.SetFlags(DebugDrawFlags(fSettings));
  if (pnlOptions->CartoonStyle() != fSettings.cartoonStyle) {
    fSettings.cartoonStyle = pnlOptions->CartoonStyle();
    ApplyPictureStyle();
  }
  if (Scene()) Scene()->fShowSailVectors = pnlOptions->SailVectors();
}

void TFormSailboatApp::ApplySimulationOptions() {
  pnlOptions->ReadPhysicsOptions(fSettings);
  if (Scene()) Scene()->ApplySettings(fSettings);
}

void TFormSailboatApp::ApplyModeOption() { fSettings.realTime = pnlOptions->RealTime(); }

void TFormSailboatApp::TiltSteeringToggle(bool on) {
  if (!on) {
    if (fTiltSensor) fTiltSensor->stop();
    return;
  }
  if (!fTiltSensor) {
    // The first orientation sensor whose backend connects (its availability answer).
    for (const QByteArray& type : {QByteArray("QTiltSensor"), QByteArray("QRotationSensor")}) {
      for (const QByteArray& id : QSensor::sensorsForType(type)) {
        auto* s = new QSensor(type, this);
        s->setIdentifier(id);
        if (s->connectToBackend()) {
          fTiltSensor = s;
          break;
        }
        delete s;
      }
      if (fTiltSensor) break;
    }
  }
  if (!fTiltSensor) {
    LogTARVmsgBox(tr("No tilt sensor on this device"));
    drawerMenu->UncheckTiltSteering();
    return;
  }
  fTiltSensor->start();
}

void TFormSailboatApp::RotBreakConfirm() {
  if (!Scene()) return;
  double v;
  const std::string text = pnlDbg->RotBreakEdit()->text().toStdString();
  if (!TryStrToFloat(text, v))
    throw EConvertError("'" + text +
                        "' is not a valid floating point value");
  Scene()->m_Sailboat->SetRotationBrake(static_cast<float>(v));
}

// --- Sliding panels, drawer, dialogs ---

bool TFormSailboatApp::ControlPanelShown() const {
  return layoutControlsMain->IsOpen(paintboxSailboat->height());
}

void TFormSailboatApp::ShowControlPanel(bool show) {
  fControlPanelOpen = show;
  layoutControlsMain->SlideOpen(show, paintboxSailboat->height());
}

bool TFormSailboatApp::MonitorBarShown() const { return layoutMonitor->Shown(); }

void TFormSailboatApp::ShowMonitorBar(bool show) { layoutMonitor->SlideOut(show); }

void TFormSailboatApp::CloseDrawer() { drawerMenu->hide(); }

void TFormSailboatApp::ChartButtonClick() {
  if (!fCarta) return;
  // A chart window that is open but behind this one is not what the player sees: the button
  // brings it to the front; it hides the window only when that is the one in front.
  QWidget* w = fCarta->Window();
  if (w->isVisible() && !w->isMinimized() && w->isActiveWindow()) {
    w->hide();
    return;
  }
  w->setWindowTitle(tr("TARV chart"));
  BringToFront(w);
}

void TFormSailboatApp::BringToFront(QWidget* window) {
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

QMessageBox* TFormSailboatApp::NewMessageBox(QMessageBox::Icon icon, const QString& text,
                                             QMessageBox::StandardButtons buttons) {
  auto* box = new QMessageBox(icon, windowTitle(), text, buttons, this);
  box->setObjectName("messageBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The window's sheet paints light text for the dark overlays over the sea; a dialog, its
  // child, would inherit it onto its light ground. Its own sheet wins over the inherited one.
  box->setStyleSheet(
      "QLabel { color: palette(window-text); background: transparent; }"
      " QPushButton { color: palette(button-text); background: palette(button);"
      " border: 1px solid palette(mid); border-radius: 3px; padding: 4px 14px; }"
      " QPushButton:default { border: 2px solid palette(highlight); }");
  return box;
}

void TFormSailboatApp::ShowError(const QString& message) {
  NewMessageBox(QMessageBox::Warning, message, QMessageBox::Ok)->open();
}

void TFormSailboatApp::AskResetBoat() {
  auto* box =
      NewMessageBox(QMessageBox::Question, tr("Reset boat?"), QMessageBox::Yes | QMessageBox::No);
  connect(box, &QMessageBox::finished, this, [this, box] {
    if (box->clickedButton() == box->button(QMessageBox::Yes)) DoResetBoat();
  });
  box->open();
  CloseDrawer();
}

void TFormSailboatApp::Show3DWindow() {
  if (f3DWindow && f3DWindow->IsVisible()) return;
  if (!f3DWindow) {
    if (!fCreate3DWindow) {
      LogTARVmsgBox(tr("The 3D view is not available in this build"));
      return;
    }
    f3DWindow = fCreate3DWindow();
    if (!f3DWindow) return;
    f3DWindow->ClearChangedCharacters();
  }
  f3DWindow->Show(tr("TARV 3D view"));
  RebuildTerrain();
  f3DWindow->CrewRandomPositions();
}

// --- Keys and mouse ---

void TFormSailboatApp::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  switch (e->key()) {
    case Qt::Key_Escape:
      close();
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int k = e->key();
      if (ctrl) {
        if (!Scene()) return;
        const b2Vec2 d = k == Qt::Key_Left    ? b2Vec2(2, 0)
                         : k == Qt::Key_Right ? b2Vec2(-2, 0)
                         : k == Qt::Key_Up    ? b2Vec2(0, -2)
                                              : b2Vec2(0, 2);
        Scene()->ShiftOrigin(d);
      } else {
        if (k == Qt::Key_Left) FDrawer.FOffsetX -= 1;
        if (k == Qt::Key_Right) FDrawer.FOffsetX += 1;
        if (k == Qt::Key_Up) FDrawer.FOffsetY += 1;
        if (k == Qt::Key_Down) FDrawer.FOffsetY -= 1;
        UpdateCameraViewport();
        paintboxSailboat->update();
      }
      return;
    }
    case Qt::Key_Home:
      ResetView();
      return;
    default:
      break;
  }
  const QString text = e->text();
  if (!text.isEmpty()) TypedChar(text[0]);
}

void TFormSailboatApp::TypedChar(QChar c) {
  if (c == 'P' || c == 'p') {
    TogglePause();
  } else if (c == '+') {
    StartZoomAnimation(0);
  } else if (c == '-') {
    StartZoomAnimation(1);
  } else if (Scene() && c.unicode() < 128 && c.unicode() >= 32) {
    const char key = c.toUpper().toLatin1();
    const bool windKey = key == 'A' || key == 'D' || key == 'S' || key == 'W';
    // In a calm the wind keys would only scale or turn nothing: they start from the scene's own
    // starting wind, 20 knots blowing east.
    if (windKey && TSailingSession::IsCalm(Scene()->trueWind.Length())) {
      Scene()->SetTrueWind(
          b2Vec2(TSailingSession::kStartingWindX, TSailingSession::kStartingWindY));
      Scene()->m_TWD = TSailingSession::kStartingWindTWD;
    }
    RunSceneKey(*Scene(), key);
    if (windKey) fSession.SetManualWind(Scene()->trueWind.x, Scene()->trueWind.y);
    if (key == ',') UpdateAutopilotControls();
    if (key == 'I' || key == 'U' || key == 'J' || key == 'K') SheetBarsFollowScene();
    if ((key == 'F' || key == 'G') && !Scene()->getAutopilotEnabled()) {
      // The keys moved the rudder and not its bar, which the state file keeps.
      // The bar spans less than the keys reach: beyond it the bar rests at its end and the
      // rudder keeps the keys' angle.
      const int v = static_cast<int>(std::lround(Scene()->GetRudderAngle() / 60.0 * 200 + 50));
      const QSignalBlocker block(layoutControlsMain->RudderBar());
      layoutControlsMain->RudderBar()->setValue(v);
      layoutControlsMain->ShowRudderValue(layoutControlsMain->RudderBar()->value());
    }
  }
}

void TFormSailboatApp::SheetBarsFollowScene() {
  // The keys trimmed the scene's sheets while the bars stayed where they were: the next touch
  // of a bar threw the sail back to the bar's old trim.
  const auto bar = [](double sheet) { return static_cast<int>(std::lround((1 - sheet) * 100)); };
  layoutControlsMain->MainSheetBar()->setValue(bar(Scene()->fMainSheetValue));
  if (Scene()->m_Sailboat->BowSailType() != bstMainOnly)
    layoutControlsMain->JibSheetBar()->setValue(bar(Scene()->GetBowSheetValue()));
}

void TFormSailboatApp::MouseDown(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    lastp = e->position().toPoint();
    return;
  }
  if (e->button() != Qt::LeftButton || !Scene()) return;
  const b2Vec2 p = FDrawer.ScreenToWorld(e->position());
  Scene()->MouseDown(p);
}

void TFormSailboatApp::MouseMove(QMouseEvent* e) {
  if (Scene()) Scene()->MouseMove(FDrawer.ScreenToWorld(e->position()));
  if (e->buttons() & Qt::RightButton) {
    const QPoint p = e->position().toPoint();
    FDrawer.FOffsetX += p.x() - lastp.x();
    FDrawer.FOffsetY += lastp.y() - p.y();
    lastp = p;
    UpdateCameraViewport();
  }
}

void TFormSailboatApp::MouseUp(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && Scene())
    Scene()->MouseUp(FDrawer.ScreenToWorld(e->position()));
}
