#include "routing/ui/frame_weather_routing.h"

#include <cmath>

#include <QGeoPositionInfoSource>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSettings>
#include <QVBoxLayout>

#include "chart/ui/fmx_log_carta.h"
#include "routing/ui/thread_calc_weather_routing.h"
#include "util/number_format.h"
#include "util/state_box.h"
#include "util/text_forms.h"

namespace {
const char* const kLastIsochroneItems[] = {"12", "24", "36", "48", "60", "72", "96", "120", "144"};
constexpr int32_t kDefaultLastIsochrone = 72;
const char* const kStateSection = "WR";
}  // namespace

QString WRPositionText(double aLat, double aLonWest, const QString& aSeparator) {
  return QString::fromStdString(FormatLatLon(aLat, "NS")) + aSeparator +
         QString::fromStdString(FormatLatLon(aLonWest, "WE"));
}

TFrameWeatherRouting::TFrameWeatherRouting(QWidget* parent, bool aReadState) : QFrame(parent) {
  setObjectName("FrameWeatherRouting");
  BuildControls();
  OnShowError = [this](const QString& aMessage) { QMessageBox::warning(this, windowTitle(), aMessage); };
  WRStateBox = new TfmxStateBox(this);
  WRStateBox->setObjectName("WRStateBox");
  WRStateBox->Loaded();
  // The calculation length, density and land switch came back at their defaults.
  WRStateBox->SetCompList(
      {"comboLastIsochrone", "cbLandCollisionDetection", "comboPointDensity", "comboCoastSafety"});
  WRStateBox->OnCustomSave = [this](TfmxStateBox*, QSettings& aIF) {
    aIF.beginGroup(kStateSection);
    aIF.setValue("StartLon", fStartPos.x);
    aIF.setValue("StartLat", fStartPos.y);
    aIF.setValue("DestLon", fDestPos.x);
    aIF.setValue("DestLat", fDestPos.y);
    aIF.endGroup();
  };
  WRStateBox->OnCustomRetrieve = [this](TfmxStateBox*, QSettings& aIF) {
    aIF.beginGroup(kStateSection);
    auto value = [&](const char* key, double current) {
      bool ok = false;
      const double v = aIF.value(key, current).toDouble(&ok);
      return ok ? v : current;
    };
    fStartPos.x = value("StartLon", fStartPos.x);
    fStartPos.y = value("StartLat", fStartPos.y);
    fDestPos.x = value("DestLon", fDestPos.x);
    fDestPos.y = value("DestLat", fDestPos.y);
    aIF.endGroup();
  };
  if (aReadState) ReadState();
}

TFrameWeatherRouting::~TFrameWeatherRouting() {
  if (fThreadWR) {
    // The thread belongs to this panel's run: stop it before the panel's callbacks go away.
    TThreadCalcWeatherRouting* t = fThreadWR;
    fThreadWR = nullptr;
    t->OnProgress = nullptr;
    t->OnTerminate = nullptr;
    t->Cancel();
    t->wait();
    delete t;
  }
  if (WRStateBox) SaveState();
  delete fMovedBar.data();
}

void TFrameWeatherRouting::BuildControls() {
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 8);
  layout->setSpacing(6);

  auto* top = new QHBoxLayout;
  labTitle = new QLabel(tr("Weather routing"), this);
  labTitle->setObjectName("labTitle");
  QFont f = labTitle->font();
  f.setBold(true);
  labTitle->setFont(f);
  btnClose = new QPushButton("X", this);
  btnClose->setObjectName("btnClose");
  btnClose->setFixedWidth(28);
  top->addWidget(labTitle, 1);
  top->addWidget(btnClose);
  layout->addLayout(top);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  auto posLabel = [this](const char* name) {
    auto* l = new QLabel(kInitialPosText, this);
    l->setObjectName(name);
    l->setMinimumWidth(170);
    return l;
  };
  auto pickButton = [this](const char* name, const QString& tip) {
    auto* b = new QPushButton(tr("Pick"), this);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
  };
  labWRStartPoint = posLabel("labWRStartPoint");
  labWRDestPoint = posLabel("labWRDestPoint");
  btnPointWRStart = pickButton("btnPointWRStart", tr("Point the start on the chart"));
  btnPointWRDest = pickButton("btnPointWRDest", tr("Point the destination on the chart"));
  btnGetGPS = new QPushButton(tr("GPS"), this);
  btnGetGPS->setObjectName("btnGetGPS");
  btnGetGPS->setVisible(false);
  btnLastPoint = new QPushButton(tr("Last point"), this);
  btnLastPoint->setObjectName("btnLastPoint");
  btnLastPoint->setVisible(false);
  grid->addWidget(new QLabel(tr("Start"), this), 0, 0);
  grid->addWidget(labWRStartPoint, 0, 1);
  grid->addWidget(btnPointWRStart, 0, 2);
  grid->addWidget(btnGetGPS, 0, 3);
  grid->addWidget(btnLastPoint, 0, 4);
  grid->addWidget(new QLabel(tr("Destination"), this), 1, 0);
  grid->addWidget(labWRDestPoint, 1, 1);
  grid->addWidget(btnPointWRDest, 1, 2);

  comboLastIsochrone = new QComboBox(this);
  comboLastIsochrone->setObjectName("comboLastIsochrone");
  comboLastIsochrone->setEditable(true);  // other lengths may be typed
  for (const char* item : kLastIsochroneItems) comboLastIsochrone->addItem(item);
  comboLastIsochrone->setCurrentText("72");
  auto* length = new QHBoxLayout;
  length->addWidget(comboLastIsochrone);
  length->addWidget(new QLabel(tr("h"), this));
  length->addStretch(1);
  grid->addWidget(new QLabel(tr("Calculation length"), this), 2, 0);
  grid->addLayout(length, 2, 1, 1, 2);

  comboPointDensity = new QComboBox(this);
  comboPointDensity->setObjectName("comboPointDensity");
  comboPointDensity->addItems({tr("Low"), tr("Medium"), tr("High")});
  comboPointDensity->setCurrentIndex(1);
  grid->addWidget(new QLabel(tr("Iso pt density"), this), 3, 0);
  grid->addWidget(comboPointDensity, 3, 1, 1, 2, Qt::AlignLeft);

  cbLandCollisionDetection = new TSwitch(this);
  cbLandCollisionDetection->setObjectName("cbLandCollisionDetection");
  cbLandCollisionDetection->setChecked(true);
  grid->addWidget(new QLabel(tr("land collision"), this), 4, 0);
  grid->addWidget(cbLandCollisionDetection, 4, 1, 1, 2, Qt::AlignLeft);
  // With land collision on, the route's turns sat on the very shoreline.
  comboCoastSafety = new QComboBox(this);
  comboCoastSafety->setObjectName("comboCoastSafety");
  comboCoastSafety->setEditable(true);  // other distances may be typed
  comboCoastSafety->addItems({"0", "0.2", "0.5", "1", "2"});
  comboCoastSafety->setCurrentText(QString::number(kDefaultCoastSafetyNm));
  auto* safety = new QHBoxLayout;
  safety->addWidget(comboCoastSafety);
  safety->addWidget(new QLabel(tr("NM"), this));
  safety->addStretch(1);
  grid->addWidget(new QLabel(tr("off the coast"), this), 5, 0);
  grid->addLayout(safety, 5, 1, 1, 2);
  layout->addLayout(grid);

  labWindcubeHeader = new QLabel(kNoWindsText, this);
  labWindcubeHeader->setObjectName("labWindcubeHeader");
  labWindcubeHeader->setWordWrap(true);
  layout->addWidget(labWindcubeHeader);

  btnGo_Cancel_WRCalc = new QPushButton(tr("Go"), this);
  btnGo_Cancel_WRCalc->setObjectName("btnGo_Cancel_WRCalc");
  btnGo_Cancel_WRCalc->setDefault(true);
  layout->addWidget(btnGo_Cancel_WRCalc);

  pbWRProgress = new QProgressBar(this);
  pbWRProgress->setObjectName("pbWRProgress");
  pbWRProgress->setRange(0, 100);
  pbWRProgress->setVisible(false);

  connect(btnClose, &QPushButton::clicked, this, [this] { hide(); });
  connect(btnPointWRStart, &QPushButton::clicked, this, [this] { PickPoint(1); });
  connect(btnPointWRDest, &QPushButton::clicked, this, [this] { PickPoint(2); });
  connect(btnGetGPS, &QPushButton::clicked, this, [this] { btnGetGPSClick(); });
  connect(btnLastPoint, &QPushButton::clicked, this, [this] { btnLastPointClick(); });
  connect(btnGo_Cancel_WRCalc, &QPushButton::clicked, this, [this] {
    try {
      btnGo_Cancel_WRCalcClick();
    } catch (const Exception& e) {
      if (OnShowError) OnShowError(QString::fromStdString(e.Message()));
    }
  });
}

void TFrameWeatherRouting::SetChart(TfmxLogCarta* aChart) { fChart = aChart; }

// ---- positions

void TFrameWeatherRouting::ShowStart(const QString& aSeparator) {
  labWRStartPoint->setText(WRPositionText(fStartPos.y, fStartPos.x, aSeparator));
  if (ForceMarkAt) ForceMarkAt(fStartPos.y, fStartPos.x, 5);
}

void TFrameWeatherRouting::ShowDest(const QString& aSeparator) {
  labWRDestPoint->setText(WRPositionText(fDestPos.y, fDestPos.x, aSeparator));
  if (ForceMarkAt) ForceMarkAt(fDestPos.y, fDestPos.x, 0);
}

void TFrameWeatherRouting::SetStartPos(double aLat, double aLon) {
  fStartChosenByUser = true;
  fStartPos = {aLon, aLat};
  ShowStart("  ");
}

void TFrameWeatherRouting::SetBoatStartPos(double aLat, double aLon) {
  // Each position report used to overwrite the start the user had just picked.
  if (fStartChosenByUser) return;
  fStartPos = {aLon, aLat};
  ShowStart("  ");
}

void TFrameWeatherRouting::SetDestPos(double aLat, double aLon) {
  fDestPos = {aLon, aLat};
  ShowDest("  ");
}

void TFrameWeatherRouting::RefreshPositions() {
  ShowStart("  ");
  ShowDest(" ");
}

void TFrameWeatherRouting::SetWindcubeHeader(const QString& aText) {
  labWindcubeHeader->setText(aText);
}

void TFrameWeatherRouting::PickPoint(int32_t aWhich) {
  fWichPoint = aWhich;
  if (SelectPointLocationTool) SelectPointLocationTool();
  if (fChart) {
    // The chart tells the panel where the user pointed; the window's own handler comes back
    // after the pick.
    auto previous = std::make_shared<std::function<void(double, double)>>(fChart->OnLocationPointed);
    fChart->OnLocationPointed = [this, previous](double aLat, double aLon) {
      // Putting the window's handler back destroys this closure: nothing of it is used after.
      TFrameWeatherRouting* self = this;
      std::function<void(double, double)> restore = *previous;
      fChart->OnLocationPointed = std::move(restore);
      self->ChartLocationPointed(aLat, aLon);
    };
  }
  hide();
}

void TFrameWeatherRouting::ChartLocationPointed(double aLat, double aLon) {
  if (fWichPoint == 1) {
    fStartPos = {aLon, aLat};
    fStartChosenByUser = true;
  } else if (fWichPoint == 2)
    fDestPos = {aLon, aLat};
  else
    return;
  fWichPoint = 0;
  RefreshPositions();
  show();
}

void TFrameWeatherRouting::btnGetGPSClick() {
  if (!LocationSensorWR) {
    LocationSensorWR = QGeoPositionInfoSource::createDefaultSource(this);
    if (!LocationSensorWR) {
      Console(tr("no location sensor on this system"));
      return;
    }
    connect(LocationSensorWR, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) {
              const QGeoCoordinate c = info.coordinate();
              if (c.isValid()) LocationSensorLocationChanged(c.latitude(), c.longitude());
            });
  }
  LocationSensorWR->startUpdates();
}

void TFrameWeatherRouting::LocationSensorLocationChanged(double aLat, double aLonEast) {
  fStartPos = {-aLonEast, aLat};
  fStartChosenByUser = true;
  ShowStart(" ");
  if (LocationSensorWR) LocationSensorWR->stopUpdates();
}

void TFrameWeatherRouting::btnLastPointClick() {
  double lat, lon;
  if (GetPointEditorPos && GetPointEditorPos(lat, lon)) SetStartPos(lat, lon);
}

// ---- state

void TFrameWeatherRouting::ReadState() {
  fReading = true;
  try {
    WRStateBox->ReadStateFromIni();
  } catch (const std::exception&) {
    // An unreadable state leaves the values as they were.
  }
  fReading = false;
  RefreshPositions();
}

void TFrameWeatherRouting::SaveState() {
  try {
    WRStateBox->WriteStateToIni();
  } catch (const std::exception&) {
    // No data folder: nothing is remembered, as with any other window's state.
  }
}

// ---- Go / Cancel

void TFrameWeatherRouting::ResetWR() { btnGo_Cancel_WRCalc->setText(tr("Go")); }

int32_t TFrameWeatherRouting::LastIsochroneFromCombo() const {
  int v;
  return TryStrToInt(comboLastIsochrone->currentText().toStdString(), v) ? v
                                                                          : kDefaultLastIsochrone;
}

double TFrameWeatherRouting::CoastSafetyFromCombo() const {
  bool ok = false;
  const double v = comboCoastSafety->currentText().trimmed().toDouble(&ok);
  return ok && std::isfinite(v) && v >= 0 ? v : kDefaultCoastSafetyNm;
}

TWRPointDensityType TFrameWeatherRouting::DensityFromCombo() const {
  switch (comboPointDensity->currentIndex()) {
    case 0:
      return pdLow;
    case 2:
      return pdHi;
    default:
      return pdMed;
  }
}

void TFrameWeatherRouting::btnGo_Cancel_WRCalcClick() {
  if (IsCalculatingWR()) {
    CancelThreadWeatherRouting();
    ResetWR();
    return;
  }
  if (fStartPos.y == 0 && fStartPos.x == 0) throw EWeatherRoutingInput("invalid start pos");
  if (fDestPos.y == 0 && fDestPos.x == 0) throw EWeatherRoutingInput("invalid dest pos");
  if (calcWeatherRouting(LastIsochroneFromCombo(), cbLandCollisionDetection->isChecked(),
                         DensityFromCombo(), fDestPos, fStartPos)) {
    btnGo_Cancel_WRCalc->setText(tr("Cancel"));
    if (ShowMonitorBar) ShowMonitorBar();
    hide();
  }
}

void TFrameWeatherRouting::CancelThreadWeatherRouting() {
  if (fThreadWR) fThreadWR->Cancel();
}
