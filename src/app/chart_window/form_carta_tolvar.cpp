#include "app/chart_window/form_carta_tolvar.h"

#include <QFileInfo>
#include <QSettings>
#include <cmath>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTextBlock>
#include <QVBoxLayout>

#include "chart/cht_document.h"
#include "chart/ui/chart_panels.h"
#include "polars/tolvar_polar_admin.h"
#include "routing/routing_clock.h"
#include "app/chart_window/chart_desktop_file.h"
#include "routing/ui/frame_weather_routing.h"
#include "util/clock.h"
#include "util/data_folder.h"
#include "util/errors.h"
#include "util/number_format.h"
#include "util/state_box.h"
#ifdef SAIL_HAVE_WIND_DOWNLOAD
#include "regatta/regatta_settings.h"
#include "routing/ui/wind_grid_download.h"
#endif

namespace {
constexpr int kConsoleLines = 20;
}

TFormCartaTolvar::TFormCartaTolvar(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("FormCartaTolvar");
  setWindowTitle(tr("TARV chart"));
  resize(800, 600);
  // Every file, URL and label of the program writes numbers with "." and ",".
  NumberSettings().decimalSeparator = '.';
  NumberSettings().thousandSeparator = ',';
  fChartFolder = TarvDataFolder();

  // The chart fills its panel; the overlays (menu, zoom, finishing bar, routing panel) are the
  // panel's other children, above it.
  auto* chartPanel = new QWidget(this);
  chartPanel->setObjectName("ChartPanel");
  auto* cl = new QVBoxLayout(chartPanel);
  cl->setContentsMargins(0, 0, 0, 0);
  fCarta1 = new TfmxLogCarta(chartPanel);
  cl->addWidget(fCarta1);
  fCarta1->lower();

  BuildBars();
  BuildMenu();
  BuildTestBar();
  BuildChartLoading();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(TopBar);
  auto* middle = new QHBoxLayout;
  middle->addWidget(HoursBar);
  middle->addWidget(chartPanel, 1);
  layout->addLayout(middle, 1);
  layout->addWidget(ToolsBar);
  layout->addWidget(TestBar);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { OneSecondTick(); });
  Timer1->start();
  TimerAnimation = new QTimer(this);
  TimerAnimation->setObjectName("TimerAnimation");
  TimerAnimation->setInterval(200);
  connect(TimerAnimation, &QTimer::timeout, this, [this] { AnimationStep(); });
  // Chart work was written only at quit: a crash after half an hour of editing lost all of it.
  TimerSave = new QTimer(this);
  TimerSave->setObjectName("TimerSave");
  TimerSave->setSingleShot(true);
  TimerSave->setInterval(kSaveDelayMs);
  connect(TimerSave, &QTimer::timeout, this, [this] { DoSaveState(); });

  fPanels = std::make_unique<TChartPanels>(this);
  fPanels->Attach(fCarta1);
  ConnectChart();
  // The boat's polars in the data folder, read when the routing or a readout first asks: without
  // the path the routing said "No polar data" and the readouts showed no boat speed.
  if (PolarSourceFiles().xmlFile.empty())
    PolarSourceFiles().xmlFile = (TarvDataFolder() + "polars.xml").toStdString();
  // A bad polar file is told where the user looks (it may be read on the routing's thread).
  SetPolarMessageHandler([self = QPointer<TFormCartaTolvar>(this)](const std::string& text) {
    QMetaObject::invokeMethod(qApp, [self, text] {
      if (!self) return;
      const QString line = QString::fromStdString(text) +
                           tr("\nThe routing and the boat speed readouts have no polars from it "
                              "until the file is mended; the chart and sailing still work.");
      self->ConsoleLine(line);
      if (self->ShowWarning) self->ShowWarning(line);
    }, Qt::QueuedConnection);
  });
  FollowPolarSource();

#ifdef SAIL_HAVE_WIND_DOWNLOAD
  fWindDownload = std::make_unique<TWindGridDownload>();
  fWindDownload->OnConsoleLine = [this](const QString& line) {
    ConsoleLine(WindSourceConsoleText(line));
  };
  fWindDownload->OnWindCube = [this](std::unique_ptr<TWindCube> cube) {
    InstallWindCube(std::move(cube));
  };
  fWindDownload->IsSimulationPaused = [this] {
    return IsSimulationRunning ? !IsSimulationRunning() : true;
  };
  fWindDownload->SetSimulationPaused = [this](bool pause) {
    if (SetSimulationPaused) SetSimulationPaused(pause);
  };
  // The server settings are read from the data folder at each request, so a server started
  // after the window is found.
  fWindDownload->fStartDownload = [this](double aLat, double aLon) {
    try {
      fWindDownload->fSettings.Load(RegattaSettingsPath(TarvDataFolder().toStdString()));
    } catch (const Exception& e) {
      ConsoleLine(tr("No wind server settings: ") + QString::fromStdString(e.Message()));
      return false;
    }
    return fWindDownload->StartGet(aLat, aLon);
  };
#else
  btnGetWinds->hide();
  btnUpdateWinds->hide();
#endif
  AskYesNo = [this](const QString& q) {
    return QMessageBox::question(this, windowTitle(), q, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  ShowWarning = [this](const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState s) { AppEventHandler(s); });
  // A first start draws the grid lines beside their labels (the state file keeps the choice).
  fCarta1->SetShowGrid(true);
  StateBox = new TfmxStateBox(this);
  StateBox->Loaded();
  // The window came back at its default place and the chart at its default zoom.
  StateBox->SetSaveFormPosition(true);
  StateBox->OnCustomSave = [this](TfmxStateBox*, QSettings& ini) {
    fCarta1->SavePropsToIni(ini);
    SaveViewToIni(ini);
  };
  StateBox->OnCustomRetrieve = [this](TfmxStateBox*, QSettings& ini) {
    fCarta1->ReadPropsFromIni(ini);
    ReadViewFromIni(ini);
  };
  try {
    StateBox->ReadStateFromIni();
  } catch (...) {
    ConsoleLine("error reading chart state");
  }
}

TFormCartaTolvar::~TFormCartaTolvar() {
  SetPolarMessageHandler(nullptr);
  TimerAnimation->stop();
  TimerSave->stop();
  Timer1->stop();
  if (fRoutingPanel) fRoutingPanel->CancelThreadWeatherRouting();
  JoinChartLoader();  // its layer is not shown: the window goes
  DoSaveState();
}

void TFormCartaTolvar::ConnectChart() {
  fCarta1->Model().OnDebugMessage = [this](const std::string& s) {
    ConsoleLine(QString::fromStdString(s));
  };
  // The chart's readout of every mouse move (OnChartMessage) stays in its ruler box: written to
  // the console too, three lines a move pushed the forecast and routing lines out of it.
  fCarta1->Model().OnHighResChartFailed = [this](const std::string& why) {
    if (fOnHighResChartFailed) fOnHighResChartFailed(QString::fromStdString(why));
    HighResChartSettled();
  };
  fCarta1->Model().OnHighResChartLoaded = [this] {
    ConsoleLine("hires chart loaded");
    if (fOnHighResChartLoaded) fOnHighResChartLoaded();
    HighResChartSettled();
  };
  fCarta1->Model().OnRouteChanged = [this](chart::TChtObject*) {
    UpdateFinishingBar();
    SetDTChanged();
  };
  fCarta1->Model().OnTrackChanged = [this](chart::TChtTrack*) {
    UpdateFinishingBar();
    SetDTChanged();
  };
  fCarta1->Model().OnObjectChanged = [this](chart::TChtObject*) { SetDTChanged(); };
  fCarta1->OnRedrawChart = [this] { fTimeLastChartRender = Now(); };
  fCarta1->OnUserMovedView = [this] { fFollowBoat = false; };
  ArmLocationHandler();
}

namespace {
constexpr const char* kViewSection = "ChartView";
}

void TFormCartaTolvar::SaveViewToIni(QSettings& aIni) const {
  aIni.beginGroup(kViewSection);
  // Before the first show the chart still has the default view: the stored one is kept.
  aIni.setValue("LatC", fFirstShow ? fViewCentre.lat : fCarta1->CenterLat());
  aIni.setValue("LonC", fFirstShow ? fViewCentre.lon : fCarta1->CenterLon());
  aIni.setValue("NGLon", fFirstShow ? fViewWidthDeg : fCarta1->WidthDeg());
  aIni.setValue("FollowBoat", fFollowBoat);
  aIni.endGroup();
}

void TFormCartaTolvar::ReadViewFromIni(QSettings& aIni) {
  aIni.beginGroup(kViewSection);
  bool okLat = false, okLon = false, okW = false;
  const double lat = aIni.value("LatC").toDouble(&okLat);
  const double lon = aIni.value("LonC").toDouble(&okLon);
  const double width = aIni.value("NGLon").toDouble(&okW);
  // An edited or damaged value keeps the default view.
  if (okLat && okLon && okW && std::fabs(lat) <= 89 && std::fabs(lon) <= 180 && width >= 0.05 &&
      width <= 350) {
    fViewCentre = {lat, lon};
    fViewWidthDeg = width;
    fViewFromIni = true;
  }
  fFollowBoat = aIni.value("FollowBoat", fFollowBoat).toBool();
  aIni.endGroup();
}

void TFormCartaTolvar::showEvent(QShowEvent*) {
  if (fFirstShow) FormShow();
}

void TFormCartaTolvar::FormShow() {
  if (!fFirstShow) return;
  fFirstShow = false;
  ColourForecastButtons(nullptr);
  fCarta1->InitEscala(fViewCentre, fViewWidthDeg);
  if (fDTFilename.isEmpty()) fDTFilename = TarvDataFolder() + chart::kNavDocumentName;
  LoadDesktopFile(fDTFilename, true);
  // The state file's view is the last one the user saw (the document's is that of its last
  // save).
  if (fViewFromIni) fCarta1->InitEscala(fViewCentre, fViewWidthDeg);
  fHighResPending = !fCarta1->Model().HiChartLoaded();
  fCarta1->Model().StartCoastlineLoad(fChartFolder.toStdString());
  ReopenDocumentLayers();
  HoursBar->hide();
  ToolsBar->hide();
  MonitorBar->hide();
}

bool TFormCartaTolvar::LoadDesktopFile(const QString& aFileName, bool aOwnDocument) {
  chart::TNavFileRead r = chart::ReadNavDesktopFile(aFileName.toStdString(), &fCarta1->Model().Chart());
  if (r.State == chart::TNavFileRead::Read) {
    fCarta1->Model().Document() = std::move(r.Document);
    fCarta1->fCurrentDir = QFileInfo(aFileName).absolutePath().toStdString();
    // The document's view and colours: written as 0/0/0 and never applied before.
    try {
      fCarta1->ApplyDocumentCharts();
    } catch (const std::exception& e) {
      ConsoleLine(QString::fromStdString(e.what()));
    }
    fCarta1->FullRebuildNeeded();
    return true;
  }
  if (r.State == chart::TNavFileRead::Missing) {
    if (!aOwnDocument) ConsoleLine("File " + aFileName + " not found");
    return false;
  }
  QString text = tr("The chart document %1 could not be read: %2.").arg(aFileName, QString::fromStdString(r.Reason));
  if (aOwnDocument) {
    bool saveAllowed = true;
    text = QString::fromStdString(chart::SetUnreadableDocumentAside(aFileName.toStdString(), r.Reason, Now(), saveAllowed));
    if (!saveAllowed) fDTFilename.clear();
  }
  ConsoleLine(text);
  if (ShowWarning) ShowWarning(text);
  return false;
}

QString TFormCartaTolvar::WindSourceConsoleText(const QString& line) {
  // The cube's header names a GFS download, but the grid comes from the regatta server's own
  // wind model (synthetic, or GRIB forecasts where the server was given some); the wind text
  // does not say which. The header's line stays (it is the cube's own text) and a plain line
  // under it says where the grid comes from.
  if (!line.startsWith("NOAA GFS grib")) return line;
  return line + "\n" +
         tr("Wind grid: the regatta server's synthetic wind model (GFS GRIB where the server "
            "holds forecasts)");
}

void TFormCartaTolvar::ConsoleLine(const QString& line) {
  Memo1->appendPlainText(line);
  while (Memo1->document()->blockCount() > kConsoleLines) {
    QTextCursor c(Memo1->document()->firstBlock());
    c.select(QTextCursor::BlockUnderCursor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
}

void TFormCartaTolvar::showHideMonitorBar(bool bShow) {
  MonitorBar->setVisible(bShow);
  PlaceOverlays();  // the finishing bar sits above the console
  if (bShow) MonitorBar->raise();
}

bool TFormCartaTolvar::AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat,
                                           TDateTime aPosTime, TLatLon aPos,
                                           const QString& aPointText, QRgb aDefaultColor) {
  const bool added =
      fCarta1->Model().AddPointToTrack(aTrackname.toStdString(), bIsMyBoat, aPosTime, aPos.lat,
                                       aPos.lon, aPointText.toStdString(), aDefaultColor);
  SetDTChanged();
  fCarta1->update();
  return added;
}

QString TFormCartaTolvar::ConsoleText() const { return Memo1->toPlainText(); }

void TFormCartaTolvar::CenterAtNow(TLatLon aPos) {
  if (fFollowBoat) fCarta1->CenterAt(aPos);
  if (fCarta1->Model().Winds().WindCube()) SelectNow();
}

void TFormCartaTolvar::FollowBoat(TLatLon aBoatPos) {
  // Each report used to re-centre the chart under the user's hand, put the forecast back to now
  // and replace the routing start the user had picked.
  if (fFollowBoat) fCarta1->CenterAt(aBoatPos);
  if (!fHourChosenByUser && !TimerAnimation->isActive() && fCarta1->Model().Winds().WindCube())
    SelectNow();
  RoutingPanel()->SetBoatStartPos(aBoatPos.lat, aBoatPos.lon);
}

void TFormCartaTolvar::SetRaceSource(std::function<TRaceState()> aSource) {
  fRaceLayer->RaceSource = std::move(aSource);
  fRaceLayer->Refresh();
  PlaceOverlays();
}

void TFormCartaTolvar::RaceGateCrossed(int aGateID) { fRaceLayer->GateCrossed(aGateID); }

void TFormCartaTolvar::ScheduleSave() {
  if (!TimerSave->isActive()) TimerSave->start();
}

void TFormCartaTolvar::SetSaveDelayMs(int aMs) { TimerSave->setInterval(aMs); }

void TFormCartaTolvar::CenterOnBoat() {
  fFollowBoat = true;
  fCarta1->CenterAtGPSLastKnownPosition();
}

void TFormCartaTolvar::DoSaveState() {
  const QString failed = SaveAll();
  if (failed.isEmpty()) {
    fLastSaveWarning.clear();
    return;
  }
  ConsoleLine(failed);  // the old files stay whole; the next save tries again
  if (failed != fLastSaveWarning && ShowWarning)
    ShowWarning(tr("The chart could not be saved; the file on disk is still the last one saved, "
                   "and saving is tried again at the next change and at quit.\n") + failed);
  fLastSaveWarning = failed;
}

QString TFormCartaTolvar::SaveAll() {
  QString failed;
  try {
    StateBox->WriteStateToIni();
  } catch (const std::exception& e) {
    failed = QString::fromStdString(e.what());
  }
  // The object tree and the editors change the chart's lists without telling the window: their
  // flags count as a change too.
  if ((!fDTchanged && !fCarta1->Model().DocumentChanged()) || fDTFilename.isEmpty()) return failed;
  fCarta1->StoreViewInDocument();
  QString error;
  if (SaveNavDesktopFileSafely(fCarta1->Model().Document(), fDTFilename, error)) {
    fDTchanged = false;
    fCarta1->Model().DocumentSaved();
  } else {
    failed += (failed.isEmpty() ? "" : "\n") + error;
  }
  return failed;
}

void TFormCartaTolvar::AppEventHandler(Qt::ApplicationState aState) {
  // On a desktop the window going behind another program is the nearest thing to a phone's
  // background: a change saved then survives the program being killed.
  if (aState != Qt::ApplicationActive) DoSaveState();
}

void TFormCartaTolvar::ClearAll() {
  if (!AskYesNo || !AskYesNo("Clear all objects?")) return;
  fCarta1->Model().ClearRoutes();
  fCarta1->Model().ClearTracks();
  fCarta1->Model().ClearMarks();
  fCarta1->FullRebuildNeeded();
  SetDTChanged();
}
