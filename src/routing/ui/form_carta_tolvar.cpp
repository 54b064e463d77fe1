#include "routing/ui/form_carta_tolvar.h"

#include <QHBoxLayout>
#include <QTextBlock>
#include <QVBoxLayout>

#include "util/data_folder.h"
#include "util/errors.h"
#include "util/number_format.h"
#include "util/state_box.h"
#ifdef SAIL_HAVE_WIND_DOWNLOAD
#include "regatta/regatta_settings.h"
#include "routing/ui/wind_grid_download.h"
#endif

TFormCartaTolvar::TFormCartaTolvar(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("FormCartaTolvar");
  setWindowTitle(tr("TARV chart"));
  resize(800, 600);
  // Every file, URL and label of the program writes numbers with "." and ",".
  NumberSettings().decimalSeparator = '.';
  NumberSettings().thousandSeparator = ',';
  fChartFolder = TarvDataFolder();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fCarta1 = new TfmxLogCarta(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(110);
  Memo1->setPlainText("Tolvar Console");
  layout->addWidget(fCarta1, 1);
#ifdef SAIL_HAVE_WIND_DOWNLOAD
  fWindDownload = std::make_unique<TWindGridDownload>();
  fWindDownload->OnConsoleLine = [this](const QString& line) {
    ConsoleLine(WindSourceConsoleText(line));
  };
  fWindDownload->OnWindCube = [this](std::unique_ptr<TWindCube> cube) {
    fWindCube = std::move(cube);
    // The chart samples its own copy: the window's cube stays the one the router clones.
    if (!fWindCube) return;
    fCarta1->SetWindCube(fWindCube->CloneCube());
    fCarta1->buildWindgridFromCube();
  };
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  btnGetWinds = new QPushButton(tr("get Winds "), this);
  btnGetWinds->setObjectName("btnGetWinds");
  connect(btnGetWinds, &QPushButton::clicked, this, [this] { GetWindsAtChartCenter(); });
  bar->addWidget(btnGetWinds);
  bar->addStretch(1);
  layout->addLayout(bar);
#endif
  layout->addWidget(Memo1);
  fCarta1->OnDebugMessage = [this](const QString& s) { ConsoleLine(s); };
  fCarta1->OnHighResChartLoaded = [this] {
    ConsoleLine("hires chart loaded");
    if (fOnHighResChartLoaded) fOnHighResChartLoaded();
  };
  StateBox = new TfmxStateBox(this);
  StateBox->Loaded();
  StateBox->OnCustomSave = [this](TfmxStateBox*, QSettings& ini) { fCarta1->SavePropsToIni(ini); };
  StateBox->OnCustomRetrieve = [this](TfmxStateBox*, QSettings& ini) {
    fCarta1->ReadPropsFromIni(ini);
  };
  try {
    StateBox->ReadStateFromIni();
  } catch (...) {
    ConsoleLine("error reading chart state");
  }
}

TFormCartaTolvar::~TFormCartaTolvar() { DoSaveState(); }

void TFormCartaTolvar::DoSaveState() {
  try {
    StateBox->WriteStateToIni();
  } catch (...) {
    // A missing or read-only data folder must not stop the window closing.
  }
}

void TFormCartaTolvar::GetWindsAtChartCenter() {
#ifdef SAIL_HAVE_WIND_DOWNLOAD
  try {
    fWindDownload->fSettings.Load(RegattaSettingsPath(TarvDataFolder().toStdString()));
  } catch (const Exception& e) {
    ConsoleLine(tr("No wind server settings: ") + QString::fromStdString(e.Message()));
    return;
  }
  fWindDownload->UserDownload(fCarta1->CenterLat(), fCarta1->CenterLon());
#endif
}

void TFormCartaTolvar::showEvent(QShowEvent*) {
  if (fFirstShow) FormShow();
}

void TFormCartaTolvar::FormShow() {
  if (!fFirstShow) return;
  fFirstShow = false;
  fCarta1->InitEscala(45.5, -23.5, 20);
  fCarta1->startTARVvectorChartLoad(fChartFolder);
}

QString TFormCartaTolvar::WindSourceConsoleText(const QString& line) {
  // The cube's header names a GFS download, but the grid comes from the regatta server's own
  // wind model (synthetic, or GRIB forecasts where the server was given some); the wind text
  // does not say which, so the console says where it comes from instead of naming NOAA.
  if (!line.startsWith("NOAA GFS grib")) return line;
  return tr("Wind grid: the regatta server's synthetic wind model (GFS GRIB where the server "
            "holds forecasts)");
}

void TFormCartaTolvar::ConsoleLine(const QString& line) {
  Memo1->appendPlainText(line);
  while (Memo1->document()->blockCount() > 20) {
    QTextCursor c(Memo1->document()->firstBlock());
    c.select(QTextCursor::BlockUnderCursor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
}

bool TFormCartaTolvar::AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat,
                                           TDateTime aPosTime, double aLat, double aLon,
                                           const QString& aPointText, QRgb aDefaultColor) {
  return fCarta1->AddPointToTrack(aTrackname, bIsMyBoat, aPosTime, aLat, aLon, aPointText,
                                  aDefaultColor);
}

void TFormCartaTolvar::SetWRStartPos(double aLat, double aLon) {
  fWRStartLat = aLat;
  fWRStartLon = aLon;
}

void TFormCartaTolvar::CenterAtNow(double aLat, double aLon) { fCarta1->CenterAt(aLat, aLon); }
