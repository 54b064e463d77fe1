// The chart tool window's winds: downloads, GRIB files, the forecast time with its buttons,
// labels and animation, the one-second clock, and the GPX export.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

#include "chart/ui/fmx_log_carta.h"
#include "routing/forecast_time_rules.h"
#include "routing/routing_clock.h"
#include "app/chart_window/chart_desktop_file.h"
#include "app/chart_window/form_carta_tolvar.h"
#include "app/chart_window/grib_files_cube.h"
#include "util/clock.h"
#ifdef SAIL_HAVE_WIND_DOWNLOAD
#include "routing/ui/wind_grid_download.h"
#endif

namespace {

// The time zone's offset from UTC on the program's clock, days.
TDateTime UTCOffset() { return Now() - NowUTC(); }

void SetTextColour(QPushButton* b, QRgb c) {
  QPalette p = b->palette();
  p.setColor(QPalette::ButtonText, QColor::fromRgba(c));
  b->setPalette(p);
}

}  // namespace

void TFormCartaTolvar::GetWindsAtChartCenter() {
#ifdef SAIL_HAVE_WIND_DOWNLOAD
  const TDateTime before = fWindDownload->fLastDownloadWG;
  fWindDownload->UserDownload(fCarta1->CenterLat(), fCarta1->CenterLon());
  if (fWindDownload->fLastDownloadWG == before) return;  // less than 5 seconds since the last
  ShowMenu(false);
  showHideMonitorBar(true);
  fTimeMonitorAutoshowed = Now();
#endif
}

void TFormCartaTolvar::RequestRoutingDownload(double aStartLat, double aStartLon,
                                              double aDestLat, double aDestLon) {
#ifdef SAIL_HAVE_WIND_DOWNLOAD
  double lat, lon;
  TWindGridDownload::RoutingDownloadCenter(aStartLat, aStartLon, aDestLat, aDestLon, lat, lon);
  fWindDownload->RequestDownload(lat, lon);
#endif
}

void TFormCartaTolvar::InstallWindCube(std::unique_ptr<TWindCube> aCube) {
  if (!aCube) return;
  fWindCube = std::move(aCube);
  // The chart samples its own copy: the window's cube stays the one the router clones.
  fCarta1->Model().SetWindCube(fWindCube->CloneCube());
  fCarta1->Model().buildWindgridFromCube();
  fCarta1->FullRebuildNeeded();
  const int F = fCarta1->Model().Winds().GetForecastInterval();
  btnF0->setText("0");
  btnF12->setText(QString::number(F));
  btnF24->setText(QString::number(2 * F));
  RoutingClock().SetForecastTime(fWindCube->fTimestamp);
  SelectNow();
}

bool TFormCartaTolvar::OpenGribFiles(const QStringList& aFiles) {
  std::vector<std::string> files;
  qint64 bytes = 0;
  for (const QString& f : aFiles) {
    files.push_back(f.toStdString());
    bytes += QFileInfo(f).size();
  }
  ConsoleLine("bytes:" + QString::number(bytes));
  std::string error;
  std::unique_ptr<TWindCube> cube = WindCubeFromGribFiles(files, error);
  if (!cube) {
    ConsoleLine(QString::fromStdString(error));
    ConsoleLine("Wind cube nil");
    ConsoleLine("Wind download error");  // the current cube stays
    // Nothing was downloaded: the lines above are the download's words for a file not read.
    ConsoleLine(tr("No wind grid could be read from the GRIB file(s); the chart keeps the winds "
                   "it had."));
    return false;
  }
  std::vector<std::string> header;
  if (cube->getCubeHeader(header))
    for (const std::string& l : header) ConsoleLine(QString::fromStdString(l));
  // The header names a download through the web server; this grid came from the user's files.
  ConsoleLine(tr("Read from %n local GRIB file(s), not downloaded.", "", int(aFiles.size())));
  ConsoleLine("Winds Ok");
  ConsoleLine("Winds Ok :) ");
  InstallWindCube(std::move(cube));
  return true;
}

void TFormCartaTolvar::OpenGribDialog() {
  // The downloads folder where it exists; without one the dialog offered "Downloads" as the
  // file name to open.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
  const QStringList files = QFileDialog::getOpenFileNames(
      this, "Open GRIB...", folder,
      "GRIB2 files (*.grib2 *.grb2 *.grb *.grib);;All files (*)");
  if (files.isEmpty()) return;
  showHideMonitorBar(true);
  OpenGribFiles(files);
}

bool TFormCartaTolvar::ExportGpx(const QString& aFileName) {
  QString error;
  if (!SaveGpxFileSafely(fCarta1->Model().Document(), aFileName, error)) {
    ConsoleLine(error);
    return false;
  }
  ConsoleLine("GPX saved: " + aFileName);
  return true;
}

void TFormCartaTolvar::ExportGpxDialog() {
  QString name = QFileDialog::getSaveFileName(this, "Export GPX...", fChartFolder + "tarv.gpx",
                                              "GPX files (*.gpx)");
  if (name.isEmpty()) return;
  if (!name.endsWith(".gpx", Qt::CaseInsensitive)) name += ".gpx";
  showHideMonitorBar(true);
  ExportGpx(name);
}

void TFormCartaTolvar::ColourForecastButtons(QPushButton* aPressed) {
  for (QPushButton* b : {btnF0, btnF12, btnF24, btnFPlus, btnFMinus})
    SetTextColour(b, b == aPressed ? kPressedButtonColor : 0xFF000000);
}

void TFormCartaTolvar::ForecastButtonClick(int aTag) {
  double hours;
  if (!ForecastButtonHours(aTag, fSelectedHours, fCarta1->Model().Winds().GetForecastInterval(),
                           hours))
    return;
  fHourChosenByUser = true;
  SelectForecastHours(hours);
}

void TFormCartaTolvar::SelectForecastHours(double aHours) {
  fSelectedHours = aHours;
  fCarta1->Model().Winds().ResetVMCSensibilityAnalysis();
  fCarta1->Model().SelectWindForecastTime(aHours);
  {
    const QSignalBlocker block(tbWindTime);
    tbWindTime->setValue(static_cast<int>(std::lround(aHours)));
  }
  RefreshTimeLabels();
}

void TFormCartaTolvar::RefreshTimeLabels() {
  labWindTime->setText(QString::fromStdString(WindTimeLabelText(fSelectedHours)));
  if (!fCarta1->Model().Winds().WindCube()) return;  // the initial texts until a cube is installed
  labTime->setText(QString::fromStdString(
      TimeLabelText(RoutingClock().fForecastTime, UTCOffset(), fSelectedHours)));
}

void TFormCartaTolvar::SelectNow() {
  if (!fCarta1->Model().Winds().WindCube()) {
    ConsoleLine("No wind forecast");
    return;
  }
  RoutingClock().Tick(Now(), UTCOffset());  // the elapsed time of this very moment
  ColourForecastButtons(nullptr);
  // A forecast stamped ahead of this computer's clock starts at its first hour, not before it;
  // one older than its last hour (an old GRIB file) shows that hour, not an empty chart.
  const TWindCube& cube = *fCarta1->Model().Winds().WindCube();
  const double lastHour = std::max(0.0, (cube.NumForecasts() - 1) * cube.fForecastInterval * 24);
  SelectForecastHours(std::clamp(RoutingClock().ElapsedHours(), 0.0, lastHour));
}

void TFormCartaTolvar::PlayClick() {
  if (TimerAnimation->isActive()) {
    TimerAnimation->stop();
    btnPlay->setText("Play");
    return;
  }
  SelectNow();
  TimerAnimation->start();
  btnPlay->setText("Stop");
}

void TFormCartaTolvar::AnimationStep() {
  if (tbWindTime->value() >= kAnimationLastHour)
    SelectNow();
  else
    SelectForecastHours(tbWindTime->value() + 1);
}

void TFormCartaTolvar::OneSecondTick() {
  RoutingClock().Tick(Now(), UTCOffset());
  FollowPolarSource();
  // The object tree and the editors change the document without telling the window.
  if (fCarta1->Model().DocumentChanged()) ScheduleSave();
  fCarta1->OneSecondTimer();
  fRaceLayer->Refresh();
  if (fTimeMonitorAutoshowed != 0 && Now() - fTimeMonitorAutoshowed > 5 * kOneSecond) {
    fTimeMonitorAutoshowed = 0;
    showHideMonitorBar(false);
  }
}
