// The server's parts on their own: the synthetic winds, the store under concurrent writers and
// the password hashes.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "server/grib_wind_source.h"
#include "server/password_hash.h"
#include "server/server_setup.h"
#include "server/sqlite_store.h"
#include "server/synthetic_wind_model.h"
#include "server_fixture.h"

TEST(SyntheticWind, BeltsBlowTheWayTheyDoOnEarth) {
  // Mean wind over two months of six-hourly samples, so the passing lows average out.
  struct TCase {
    const char* fWhat;
    double fLat, fLon;
    double fFromMin, fFromMax;  // the mean direction the wind comes from
  } cases[] = {
      {"north-east trades", 15, 40, 0, 90},
      {"south-east trades", -15, 20, 90, 180},
      {"northern westerlies", 45, 30, 180, 315},
      {"roaring forties", -45, 90, 225, 360},
  };
  TSyntheticWindModel model;
  for (const TCase& c : cases) {
    double su = 0, sv = 0, speed = 0;
    const int n = 240;
    for (int i = 0; i < n; ++i) {
      double u, v;
      TSyntheticWindModel::WindUV(c.fLat, c.fLon, 45000.0 + i * 0.25, u, v);
      su += u;
      sv += v;
      TWindSample w;
      ASSERT_TRUE(model.WindAt(c.fLat, c.fLon, 45000.0 + i * 0.25, w));
      speed += w.fSpeedKn;
    }
    const TWindSample mean = WindFromUV(su / n, sv / n);
    EXPECT_GE(mean.fFromDeg, c.fFromMin) << c.fWhat;
    EXPECT_LE(mean.fFromDeg, c.fFromMax) << c.fWhat;
    EXPECT_GT(speed / n, 5.0) << c.fWhat;
    EXPECT_LT(speed / n, 35.0) << c.fWhat;
  }
}

TEST(SyntheticWind, IsAFunctionOfPlaceAndTime) {
  TSyntheticWindModel a, b;
  TWindSample w1, w2, w3;
  ASSERT_TRUE(a.WindAt(48.2, 20.5, 45123.37, w1));
  ASSERT_TRUE(b.WindAt(48.2, 20.5, 45123.37, w2));
  EXPECT_EQ(w1.fSpeedKn, w2.fSpeedKn);
  EXPECT_EQ(w1.fFromDeg, w2.fFromDeg);
  // It moves: six hours later the wind there is another.
  ASSERT_TRUE(a.WindAt(48.2, 20.5, 45123.62, w3));
  EXPECT_TRUE(w3.fSpeedKn != w1.fSpeedKn || w3.fFromDeg != w1.fFromDeg);
  EXPECT_FALSE(a.WindAt(95.0, 0.0, 45123.0, w3));
  EXPECT_DOUBLE_EQ(a.ForecastBase(45123.37), 45123.25);
}

TEST(SqliteStore, ConcurrentWritersLoseNothingAndShareCommits) {
  TTempDir dir;
  const std::string path = (dir.fPath / "s.db").string();
  std::vector<int64_t> ids;
  int64_t commits = 0;
  {
    TSqliteStore store(path);
    TBoatRecord boat;
    boat.fName = "Tern";
    boat.fPasswordSalt = "s";
    boat.fPasswordHash = std::string(32, 'h');
    boat.fPasswordIterations = 1;
    ASSERT_TRUE(store.AddBoat(boat));
    TBoatRecord twin = boat;
    twin.fName = "tern";
    EXPECT_FALSE(store.AddBoat(twin));  // names are unique whatever their case
    std::mutex m;
    std::vector<std::thread> writers;
    for (int t = 0; t < 16; ++t) {
      writers.emplace_back([&, t] {
        for (int i = 0; i < 50; ++i) {
          TPositionReport p;
          p.fBoatId = boat.fId;
          p.fTime = 45000 + t + i * 1e-4;
          p.fLat = t;
          p.fLon = i;
          int64_t id = store.AddReport(p);
          std::lock_guard<std::mutex> lock(m);
          ids.push_back(id);
        }
      });
    }
    for (auto& w : writers) w.join();
    commits = store.CommitCount();
  }
  TSqliteStore reopened(path);
  EXPECT_EQ(reopened.CountReports(), 800);
  for (int64_t id : ids) ASSERT_TRUE(reopened.HasReport(id)) << id;
  // 16 writers waiting on one another's fsync: far fewer commits than writes.
  EXPECT_LT(commits, 800);
  EXPECT_TRUE(reopened.FindBoat("TERN"));
}

// A write that fails inside a shared commit fails alone: the reports queued beside it are all
// stored, and nothing of the failed write is (its first gate went in before its second, with a
// token already taken, threw).
TEST(SqliteStore, AFailingWriteFailsAloneInItsBatch) {
  TTempDir dir;
  TSqliteStore store((dir.fPath / "s.db").string());
  const TDateTime now = 45000;
  auto numbered = [](const std::vector<int32_t>& live, std::vector<TGateRecord>& gates) {
    int32_t id = 1 + static_cast<int32_t>(live.size());
    for (TGateRecord& g : gates) g.fGateID = id++;
    return true;
  };
  std::vector<TGateRecord> taken(1);
  taken[0].fToken = "taken";
  taken[0].fExpires = now + 1;
  ASSERT_TRUE(store.AddCoinGates(taken, now, numbered));
  std::atomic<int> refused{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        TPositionReport p;
        p.fBoatId = 1 + t;
        p.fTime = now + i * 1e-4;
        store.AddReport(p);
      }
    });
  }
  writers.emplace_back([&] {
    for (int i = 0; i < 20; ++i) {
      std::vector<TGateRecord> two(2);
      two[0].fToken = "fresh" + std::to_string(i);
      two[1].fToken = "taken";
      for (TGateRecord& g : two) g.fExpires = now + 1;
      try {
        store.AddCoinGates(two, now, numbered);
      } catch (const std::exception&) {
        ++refused;
      }
    }
  });
  for (auto& w : writers) w.join();
  EXPECT_EQ(refused.load(), 20);
  EXPECT_EQ(store.CountReports(), 400);
  EXPECT_EQ(store.CoinGatesNear(0, 0, 1, now).size(), 1u);
}

TEST(PasswordHash, SaltedSlowAndChecked) {
  TPasswordHash a = HashPassword("secret1", 1000), b = HashPassword("secret1", 1000);
  EXPECT_NE(a.fSalt, b.fSalt);
  EXPECT_NE(a.fHash, b.fHash);
  EXPECT_EQ(a.fHash.size(), 32u);
  EXPECT_TRUE(VerifyPassword("secret1", a));
  EXPECT_FALSE(VerifyPassword("secret2", a));
  EXPECT_FALSE(VerifyPassword("secret1", TPasswordHash{}));
  EXPECT_EQ(a.fHash.find("secret1"), std::string::npos);
}

TEST(GribWindSource, ReadsTheFilesAndFallsBackOutsideThem) {
  TTempDir dir;
  const std::filesystem::path data = std::filesystem::path(SAIL_SOURCE_DIR) / "tests/wind/data";
  for (const char* f : {"gfs_1p00_f000_biscay.grib2", "gfs_1p00_f000_biscay_as_f012.grib2"}) {
    std::filesystem::copy_file(data / f, dir.fPath / f);
  }
  TSyntheticWindModel synthetic;
  TGribWindSource grib(dir.fPath.string(), &synthetic);
  ASSERT_EQ(grib.ForecastCount(), 2);
  TGribWindReader reader;
  reader.AddFile((data / "gfs_1p00_f000_biscay.grib2").string());
  const TGribField& u = reader.Forecast(0).u;
  const TGribField& v = reader.Forecast(0).v;
  const TDateTime t0 = reader.Forecast(0).validTime;
  EXPECT_DOUBLE_EQ(grib.ForecastBase(t0 + 0.3), t0);
  // A grid node one row and one column in: the file's own wind, also half way to the next
  // forecast (the second file holds the same field twelve hours on).
  const int k = u.Ni + 1;
  const double lat = u.lat0 + u.dLat, lonEast = u.lon0 + u.dLon;
  const TWindSample expected = WindFromUV(u.values[k], v.values[k]);
  for (double t : {t0, t0 + 0.25}) {
    TWindSample w;
    ASSERT_TRUE(grib.WindAt(lat, -lonEast, t, w));
    EXPECT_NEAR(w.fSpeedKn, expected.fSpeedKn, 1e-6);
    EXPECT_NEAR(w.fFromDeg, expected.fFromDeg, 1e-6);
  }
  // Far outside the files' area and time: the synthetic model's wind.
  TWindSample a, b;
  ASSERT_TRUE(grib.WindAt(-40, 100, t0, a));
  ASSERT_TRUE(synthetic.WindAt(-40, 100, t0, b));
  EXPECT_EQ(a.fSpeedKn, b.fSpeedKn);
  ASSERT_TRUE(grib.WindAt(lat, -lonEast, t0 + 10, a));
  ASSERT_TRUE(synthetic.WindAt(lat, -lonEast, t0 + 10, b));
  EXPECT_EQ(a.fFromDeg, b.fFromDeg);
  EXPECT_THROW(TGribWindSource(dir.fPath.string() + "/none", &synthetic), std::exception);
}

TEST(ServerSetup, FirstStartMakesTheKeyAndTextsAndLaterStartsKeepThem) {
  TTempDir dir;
  TSetupOptions o;
  o.fDataDir = (dir.fPath / "server").string();
  o.fPublicHost = "localhost";
  o.fHttpPort = 8080;
  o.fHttpsPort = 8443;
  o.fCACertFile = "/tmp/cert.pem";
  o.fKeyBits = 1024;  // fast; the server's own default is 2048
  const std::string client = (dir.fPath / "client" / "regatta.ini").string();
  o.fClientSettingsFiles = {client};
  const TSetupResult first = PrepareServer(o);
  EXPECT_FALSE(first.fLog.empty());
  // The client reads exactly what the server uses.
  TRegattaSettings read;
  read.Load(client);
  EXPECT_EQ(read.fModulus, first.fKey.sN);
  EXPECT_EQ(read.fDigestSuffix, first.fSettings.fDigestSuffix);
  EXPECT_EQ(read.fDigestSuffix.size(), 4u);
  EXPECT_EQ(read.fLineSignatureSuffix.size(), 10u);
  EXPECT_TRUE(read.fUseHttps);
  EXPECT_EQ(read.BaseURL(), "https://localhost:8443/scripts/TarvGate.dll/1");
  EXPECT_EQ(read.HostAndPortText(), "localhost:8080");
  EXPECT_EQ(read.fCACertFile, "/tmp/cert.pem");
  // The private key has its own file that only the server's user reads.
  const auto perms = std::filesystem::status(ServerKeyPath(o.fDataDir)).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::group_read, std::filesystem::perms::none);
  EXPECT_EQ(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);
  std::ifstream settingsText(client);
  std::string all((std::istreambuf_iterator<char>(settingsText)), {});
  EXPECT_EQ(all.find(first.fKey.sD), std::string::npos);

  // A later start keeps key and texts, and follows a new host.
  o.fPublicHost = "regatta.example.org";
  const TSetupResult second = PrepareServer(o);
  EXPECT_EQ(second.fKey.sD, first.fKey.sD);
  EXPECT_EQ(second.fSettings.fPlayRequestTag, first.fSettings.fPlayRequestTag);
  EXPECT_EQ(second.fSettings.fHost, "regatta.example.org");

  // A key that does not belong to the settings is an error, and nothing is overwritten.
  SaveTARVKeyPair(GenerateTARVKeyPair(1024), ServerKeyPath(o.fDataDir));
  EXPECT_THROW(PrepareServer(o), Exception);
  read.Load(RegattaSettingsPath(o.fDataDir));
  EXPECT_EQ(read.fModulus, first.fKey.sN);
}
