#include "routing/ui/wind_grid_download.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "net/http_client.h"
#include "regatta/tarv_requests.h"
#include "util/clock.h"
#include "wind/wind_cube_file.h"

namespace {
constexpr size_t kMaxInflated = 256u << 20;
}

TWindGridDownload::~TWindGridDownload() { *fAlive = false; }

bool TWindGridDownload::UserDownload(double aLat, double aLon) {
  const TDateTime now = Now();
  if (fLastDownloadWG != 0 && now - fLastDownloadWG < 5.0 * kOneSecond) return false;
  fLastDownloadWG = now;
  // Paused only for a download that starts here: a refused click or a request that cannot start
  // would otherwise leave the boat stopped with nothing to resume it. A download already running
  // keeps its own pause.
  const bool running = fDownloadingWG;
  if (!running && IsSimulationPaused && SetSimulationPaused && !IsSimulationPaused()) {
    SetSimulationPaused(true);
    fSuspendedBox2D = true;
  }
  const bool started = RequestDownload(aLat, aLon);
  if (!started && !running) ResumeSimulation();
  Console("Wind update started...");
  return started;
}

bool TWindGridDownload::RequestDownload(double aLat, double aLon) {
  if (fDownloadingWG) return false;
  return fStartDownload ? fStartDownload(aLat, aLon) : StartGet(aLat, aLon);
}

bool TWindGridDownload::StartGet(double aLat, double aLon) {
  if (fDownloadingWG) return false;
  THttpGet get;
  get.url = QString::fromStdString(BuildWindGridRequest(fSettings, aLat, aLon).fURL);
  get.userAgent = "Tolvar/1.0";
  get.caCertFile = QString::fromStdString(fSettings.fCACertFile);
  get.charset = "iso-8859-1";
  std::weak_ptr<bool> alive = fAlive;
  fDownloadingWG = true;
  (fHttp ? *fHttp : SharedHttpClient()).Get(get, [this, alive](const THttpGetAnswer& a) {
    if (alive.expired()) return;
    DownloadFinished(a);
  });
  return true;
}

void TWindGridDownload::ResumeSimulation() {
  if (!fSuspendedBox2D) return;
  fSuspendedBox2D = false;
  if (SetSimulationPaused) SetSimulationPaused(false);
}

void TWindGridDownload::DownloadFinished(const THttpGetAnswer& aAnswer) {
  fDownloadingWG = false;
  AnswerArrived(aAnswer.status, aAnswer.contentType, aAnswer.body);
}

void TWindGridDownload::AnswerArrived(int aStatus, const QString& aContentType,
                                      const QByteArray& aBody) {
  ResumeSimulation();
  if (aStatus != 200 || aBody.isEmpty()) {
    Console("Http error in wind download:" + QString::number(aStatus));
    return;
  }
  const QString type = aContentType.section(';', 0, 0).trimmed();
  if (type.compare("application/zlib", Qt::CaseInsensitive) != 0) {
    Console(aContentType);
    Console(QString::fromUtf8(aBody));
    return;
  }
  Console("bytes:" + QString::number(aBody.size()));
  QString error;
  std::unique_ptr<TWindCube> cube = DecodeWindGrid(aBody, error);
  if (!cube) {
    Console(error);
    Console("Wind download error");
    return;
  }
  std::vector<std::string> header;
  if (cube->getCubeHeader(header)) {
    for (const std::string& l : header) Console(QString::fromStdString(l));
  }
  Console("Winds Ok");
  Console("Winds Ok :) ");
  if (OnWindCube) OnWindCube(std::move(cube));
}

void TWindGridDownload::RoutingDownloadCenter(double startLat, double startLon, double destLat,
                                              double destLon, double& aLat, double& aLon) {
  double dLat = destLat - startLat, dLon = destLon - startLon;
  if (std::fabs(dLat) <= 30 && std::fabs(dLon) <= 30) {
    aLat = startLat + dLat / 2;
    aLon = startLon + dLon / 2;
    return;
  }
  dLat = std::clamp(dLat, -30.0, 30.0);
  dLon = std::clamp(dLon, -30.0, 30.0);
  // The middle of [start - 0.1 d, start + 0.9 d].
  aLat = startLat + 0.4 * dLat;
  aLon = startLon + 0.4 * dLon;
}

std::unique_ptr<TWindCube> TWindGridDownload::DecodeWindGrid(const QByteArray& zlibBytes,
                                                             QString& error) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    error = "Wind cube nil";
    return nullptr;
  }
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlibBytes.constData()));
  zs.avail_in = static_cast<uInt>(zlibBytes.size());
  std::string text;
  char buf[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    text.append(buf, sizeof buf - zs.avail_out);
    if (text.size() > kMaxInflated) {
      rc = Z_MEM_ERROR;
      break;
    }
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated stream
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    error = "Wind cube nil";
    return nullptr;
  }
  std::unique_ptr<TWindCube> cube;
  try {
    cube = TWindCube::WindCubeFromSL(SplitTextLines(text));
  } catch (const Exception&) {
    cube.reset();
  }
  if (!cube) error = "Wind cube nil";
  return cube;
}
