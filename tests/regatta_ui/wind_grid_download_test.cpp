// The chart tool window's wind download against the regatta server's wind grid, and the answers
// it must not take for a cube.
#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include "regatta_ui_fixture.h"
#include "routing/ui/wind_grid_download.h"

namespace {
bool WaitDownload(TWindGridDownload& d) {
  QElapsedTimer t;
  t.start();
  while (d.fDownloadingWG && t.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return !d.fDownloadingWG;
}

QByteArray Compress(const std::string& text) {
  uLongf n = compressBound(text.size());
  QByteArray out(static_cast<int>(n), '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(text.data()),
           text.size());
  out.resize(static_cast<int>(n));
  return out;
}
}  // namespace

class WindGridDownloadTest : public RegattaWindowTest {
 protected:
  void SetUp() override {
    RegattaWindowTest::SetUp();
    d.fSettings = fSettings;
    d.OnConsoleLine = [this](const QString& l) { console << l; };
    d.OnWindCube = [this](std::unique_ptr<TWindCube> c) { cube = std::move(c); };
    d.IsSimulationPaused = [this] { return paused; };
    d.SetSimulationPaused = [this](bool p) {
      paused = p;
      pauses << p;
    };
  }
  TWindGridDownload d;
  QStringList console;
  std::unique_ptr<TWindCube> cube;
  bool paused = false;
  QList<bool> pauses;
};

TEST_F(WindGridDownloadTest, DownloadsTheServersGridAsACube) {
  ASSERT_TRUE(d.UserDownload(-23.5, 45.5));
  ASSERT_TRUE(WaitDownload(d));
  ASSERT_TRUE(cube) << console.join('\n').toStdString();
  EXPECT_EQ(console.first(), "Wind update started...");
  EXPECT_TRUE(console.filter("bytes:").size() == 1);
  EXPECT_TRUE(console.contains("Winds Ok"));
  EXPECT_TRUE(console.contains("Winds Ok :) "));
  EXPECT_EQ(pauses, (QList<bool>{true, false})) << "paused while downloading, then resumed";
  EXPECT_GT(cube->upToForecast(), 0);

  // A second click within 5 seconds does nothing more; after them it downloads again.
  console.clear();
  fClock.AdvanceSeconds(4);
  EXPECT_FALSE(d.UserDownload(-23.5, 45.5));
  EXPECT_FALSE(d.fDownloadingWG);
  fClock.AdvanceSeconds(2);
  EXPECT_TRUE(d.UserDownload(-23.5, 45.5));
  ASSERT_TRUE(WaitDownload(d));
}

TEST_F(WindGridDownloadTest, AnswersThatAreNoCube) {
  httplib::Server server;
  std::string body, type;
  int status = 200;
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, type.c_str());
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread th([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  d.fSettings.fHttpPort = port;

  struct Case {
    const char* name;
    int status;
    std::string type, body;
    const char* line;
  } cases[] = {
      {"not found", 404, "text/plain", "gone", "Http error in wind download:404"},
      {"text instead of zlib", 200, "text/plain", "no grid here", "no grid here"},
      {"zlib that is no cube", 200, "application/zlib", Compress("hello\n").toStdString(),
       "Wind cube nil"},
      {"broken zlib", 200, "application/zlib", Compress("grib>\n").left(5).toStdString(),
       "Wind download error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    status = c.status;
    type = c.type;
    body = c.body;
    console.clear();
    ASSERT_TRUE(d.RequestDownload(-23.5, 45.5));
    ASSERT_TRUE(WaitDownload(d));
    EXPECT_TRUE(console.contains(c.line)) << console.join('\n').toStdString();
    EXPECT_FALSE(cube);
  }
  server.stop();
  th.join();
}

TEST(WindGridRoutingArea, CentreOfTheRoute) {
  struct Case {
    const char* name;
    double sLat, sLon, dLat, dLon, lat, lon;
  } cases[] = {
      {"short route: halfway", -23, 45, -25, 43, -24, 44},
      {"exactly 30 degrees is still short", 0, 0, 30, -30, 15, -15},
      {"long route east: 40% of a 30-degree leg", -20, 40, -10, -10, -16, 28},
      {"long route south and west", 10, 10, -40, 50, -2, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double lat = 0, lon = 0;
    TWindGridDownload::RoutingDownloadCenter(c.sLat, c.sLon, c.dLat, c.dLon, lat, lon);
    EXPECT_NEAR(lat, c.lat, 1e-9);
    EXPECT_NEAR(lon, c.lon, 1e-9);
  }
}
