// The store contract on whichever store the run uses, with two store objects on the same data
// standing for two server instances.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "server/game_rules.h"
#include "server/postgres_store.h"
#include "server_fixture.h"
#include "test_store.h"

namespace {

// Writes through one store object and reads back through the other, so a passing check shows that
// the data went through the shared store. The fixture opens both objects and adds one boat, whose
// id the fixture's tests use as their key. Three of them also let threads call both objects at
// once, then check totals and ids after joining. The remaining two tests use no fixture: one
// starts several PostgreSQL stores on an empty database and then alters its schema version, the
// other sorts setting strings into connection strings and file paths.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fSpace = std::make_unique<TTestStore>(fDir.fPath);
    // GTEST_SKIP returns from SetUp here, so fA and fB stay null and the test body is not run.
    // TearDown still runs and only resets empty pointers.
    if (!fSpace->SkipReason().empty()) GTEST_SKIP() << fSpace->SkipReason();
    fA = fSpace->Open();
    fB = fSpace->Open();
    fBoat.fName = "Tern";
    // The explicit length 3 keeps the zero byte and what follows it; built from the literal alone
    // the string would end after "s".
    fBoat.fPasswordSalt = std::string("s\0\xff", 3);  // bytes, not text
    fBoat.fPasswordHash = std::string(32, '\x80');
    fBoat.fPasswordIterations = 1;
    ASSERT_TRUE(fA->AddBoat(fBoat));
  }
  void TearDown() override {
    // Both stores close before fSpace goes, because its destructor drops the PostgreSQL database
    // they are connected to.
    fA.reset();
    fB.reset();
    fSpace.reset();
  }
  // Declared first and so destroyed last: the SQLite file lies in this folder and must outlast the
  // stores using it.
  TTempDir fDir;
  std::unique_ptr<TTestStore> fSpace;
  std::unique_ptr<IRegattaStore> fA, fB;  // two server instances on one store
  TBoatRecord fBoat;
};

TEST_F(StoreTest, BoatsAndSessionsAreSeenByEveryInstance) {
  TBoatRecord twin = fBoat;
  twin.fName = "TERN";
  EXPECT_FALSE(fB->AddBoat(twin));  // names are unique whatever their case and instance
  auto seen = fB->FindBoat("tern");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->fId, fBoat.fId);
  EXPECT_EQ(seen->fPasswordSalt, fBoat.fPasswordSalt);
  EXPECT_EQ(seen->fPasswordHash, fBoat.fPasswordHash);
  fA->OpenSession({fBoat.fId, "srv1", "cli1", 45001.25, "10.0.0.1"});
  fB->OpenSession({fBoat.fId, "srv2", "cli2", 45001.5, "10.0.0.2"});  // a login elsewhere replaces it
  auto s = fA->FindSession(fBoat.fId);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fServerToken, "srv2");
  EXPECT_EQ(s->fAddress, "10.0.0.2");
  EXPECT_EQ(s->fClientToken, "cli2");
  EXPECT_DOUBLE_EQ(s->fExpires, 45001.5);
  // Positions keep their full precision through the store.
  fA->SetPosition(fBoat.fId, -23.123456789012, 43.987654321098, 45000.123456789);
  auto b = fB->FindBoatById(fBoat.fId);
  EXPECT_DOUBLE_EQ(b->fLat, -23.123456789012);
  EXPECT_DOUBLE_EQ(b->fLon, 43.987654321098);
  EXPECT_DOUBLE_EQ(b->fPosTime, 45000.123456789);
}

// The one-read lookup of a play request gives what the two reads give: the boat whatever the
// case of its name, its session when it has one (seen by the other instance too), nothing for
// a name no boat has.
TEST_F(StoreTest, BoatAndSessionInOneReadMatchTheTwoReads) {
  auto none = fB->FindBoatAndSession("TERN");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->boat.fId, fBoat.fId);
  EXPECT_EQ(none->boat.fPasswordSalt, fBoat.fPasswordSalt);
  EXPECT_FALSE(none->session);
  fA->OpenSession({fBoat.fId, "srv1", "cli1", 45001.25, "10.0.0.1"});
  auto both = fB->FindBoatAndSession("tern");
  ASSERT_TRUE(both && both->session);
  const auto boat = fB->FindBoat("tern");
  const auto session = fB->FindSession(fBoat.fId);
  ASSERT_TRUE(boat && session);
  EXPECT_EQ(both->boat.fName, boat->fName);
  EXPECT_EQ(both->boat.fPasswordHash, boat->fPasswordHash);
  EXPECT_EQ(both->session->fBoatId, fBoat.fId);
  EXPECT_EQ(both->session->fServerToken, session->fServerToken);
  EXPECT_EQ(both->session->fClientToken, session->fClientToken);
  EXPECT_EQ(both->session->fAddress, session->fAddress);
  EXPECT_DOUBLE_EQ(both->session->fExpires, session->fExpires);
  EXPECT_EQ(both->session->fReportSeq, session->fReportSeq);
  EXPECT_FALSE(fA->FindBoatAndSession("Gannet"));
  // Quotes, backslashes, commas and braces in a name are the name's, whatever the query's form.
  TBoatRecord odd = fBoat;
  odd.fName = "O'Neil \"Tern\", {\\}";
  ASSERT_TRUE(fA->AddBoat(odd));
  auto found = fB->FindBoatAndSession("o'neil \"tern\", {\\}");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->boat.fId, odd.fId);
  EXPECT_FALSE(fB->FindBoatAndSession("O'Neil \"Tern\""));
}

// A play request's lookup may be answered from memory: after every kind of write, through this
// instance or the other one on the same store, it still gives what the store holds.
TEST_F(StoreTest, TheBoatAndSessionLookupFollowsEveryWriteOfEitherInstance) {
  auto report = [&](double lat, TReportStatus status, int64_t number) {
    TPositionReport p;
    p.fBoatId = fBoat.fId;
    p.fTime = 45000 + lat / 100;
    p.fLat = lat;
    p.fLon = -lat;
    p.fSOG = lat / 10;
    p.fCOG = lat * 3;
    p.fStatus = status;
    p.fSequence = number;
    return p;
  };
  const struct {
    const char* what;
    bool onA;  // written through the instance that looks up, or the other one
    std::function<void(IRegattaStore&)> write;
  } steps[] = {
      {"login", true, [&](IRegattaStore& s) { s.OpenSession({fBoat.fId, "s1", "c1", 45001, "a"}); }},
      {"accepted report", true, [&](IRegattaStore& s) { s.AddReport(report(1, rsAccepted, 0)); }},
      {"refused report", true, [&](IRegattaStore& s) { s.AddReport(report(2, rsTooFast, 0)); }},
      {"numbered report", true, [&](IRegattaStore& s) { s.AddReport(report(3, rsAccepted, 7)); }},
      {"older number", true, [&](IRegattaStore& s) { s.AddReport(report(4, rsOnLand, 5)); }},
      {"report elsewhere", false, [&](IRegattaStore& s) { s.AddReport(report(5, rsAccepted, 9)); }},
      {"login elsewhere", false,
       [&](IRegattaStore& s) { s.OpenSession({fBoat.fId, "s2", "c2", 45002, "b"}); }},
      {"report after it", true, [&](IRegattaStore& s) { s.AddReport(report(6, rsAccepted, 1)); }},
      {"position set", true, [&](IRegattaStore& s) { s.SetPosition(fBoat.fId, 7, 8, 45000.5); }},
      {"position set elsewhere", false,
       [&](IRegattaStore& s) { s.SetPosition(fBoat.fId, 9, 10, 45000.6); }},
      {"report again", true, [&](IRegattaStore& s) { s.AddReport(report(11, rsAccepted, 2)); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(fA->FindBoatAndSession("tern"));  // looked up before: kept, if it is kept
    step.write(step.onA ? *fA : *fB);
    const auto got = fA->FindBoatAndSession("TERN");
    const auto boat = fB->FindBoatById(fBoat.fId);
    const auto session = fB->FindSession(fBoat.fId);
    ASSERT_TRUE(got && boat);
    EXPECT_EQ(got->boat.fLat, boat->fLat);
    EXPECT_EQ(got->boat.fLon, boat->fLon);
    EXPECT_EQ(got->boat.fSOG, boat->fSOG);
    EXPECT_EQ(got->boat.fCOG, boat->fCOG);
    EXPECT_EQ(got->boat.fPosTime, boat->fPosTime);
    ASSERT_EQ(got->session.has_value(), session.has_value());
    if (session) {
      EXPECT_EQ(got->session->fServerToken, session->fServerToken);
      EXPECT_EQ(got->session->fReportSeq, session->fReportSeq);
    }
  }
  // Many reports of the boat at once: the lookup ends where the store does.
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        fA->AddReport(report(20 + t * 25 + i, rsAccepted, 100 + t * 25 + i));
        fA->FindBoatAndSession("tern");
      }
    });
  }
  for (auto& w : writers) w.join();
  const auto got = fA->FindBoatAndSession("tern");
  const auto boat = fB->FindBoatById(fBoat.fId);
  ASSERT_TRUE(got && boat && got->session);
  EXPECT_EQ(got->boat.fLat, boat->fLat);
  EXPECT_EQ(got->boat.fPosTime, boat->fPosTime);
  EXPECT_EQ(got->session->fReportSeq, 299);
}

// Sixteen threads add 40 reports each, 640 in all. Odd threads use fA and even ones fB, so calls
// compete both inside one object and between the two.
TEST_F(StoreTest, ConcurrentWritersOnTwoInstancesLoseNothing) {
  std::mutex m;
  std::vector<int64_t> ids;
  std::vector<std::thread> writers;
  for (int t = 0; t < 16; ++t) {
    writers.emplace_back([&, t] {
      IRegattaStore& store = t % 2 ? *fA : *fB;
      for (int i = 0; i < 40; ++i) {
        TPositionReport p;
        p.fBoatId = fBoat.fId;
        // Gives each report its own time: thread 3 at i = 5 writes 45003.0005.
        p.fTime = 45000 + t + i * 1e-4;
        p.fLat = t;
        p.fLon = i;
        const int64_t id = store.AddReport(p);
        // Taken only after AddReport has returned: the lock guards the id list, and the store
        // calls themselves stay free to overlap.
        std::lock_guard<std::mutex> lock(m);
        ids.push_back(id);
      }
    });
  }
  for (auto& w : writers) w.join();
  // Closing both objects first makes the counts below come from a newly opened store, not from
  // anything the writers' objects still hold in memory.
  fA.reset();
  fB.reset();
  auto reopened = fSpace->Open();
  EXPECT_EQ(reopened->CountReports(), 640);
  std::sort(ids.begin(), ids.end());
  // std::unique drops only neighbouring duplicates, hence the sort before it; getting end() back
  // means that no id was given out twice.
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  for (int64_t id : ids) ASSERT_TRUE(reopened->HasReport(id)) << id;
  // The accepted reports moved the boat.
  EXPECT_GE(reopened->FindBoatById(fBoat.fId)->fPosTime, 45000.0);
}

// Reports of one boat that share commits: each keeps the id it was given, and after each round
// of reports sent at once the boat stands where the round's last accepted report (the highest
// id) put it. One writer, so that ids follow the order of the commits as well as of the writes.
TEST_F(StoreTest, ReportsCommittedTogetherKeepTheirIdsAndTheirOrder) {
  std::unique_ptr<IRegattaStore> oneWriter;
  if (fSpace->IsPostgres()) oneWriter = std::make_unique<TPostgresStore>(fSpace->Setting(), 4, 1);
  IRegattaStore& store = oneWriter ? *oneWriter : *fA;
  constexpr int kThreads = 12, kRounds = 20;
  std::mutex m;
  std::map<int64_t, TPositionReport> sent, round;  // by the id the store answered
  int misplaced = 0;
  std::barrier<std::function<void()>> roundDone(kThreads, std::function<void()>([&] {
    const TPositionReport* last = nullptr;
    for (const auto& [id, p] : round) {
      if (p.fStatus == rsAccepted) last = &p;
    }
    const auto boat = fB->FindBoatById(fBoat.fId);
    if (last && (boat->fLat != last->fLat || boat->fLon != last->fLon ||
                 boat->fSOG != last->fSOG || boat->fPosTime != last->fTime))
      ++misplaced;
    sent.insert(round.begin(), round.end());
    round.clear();
  }));
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        TPositionReport p;
        p.fBoatId = fBoat.fId;
        p.fTime = 45000 + i + t * 1e-3;
        p.fLat = t + i / 100.0;
        p.fLon = -(t * 100 + i);
        p.fSOG = i;
        p.fStatus = (t + i) % 3 == 0 ? rsTooFast : rsAccepted;  // refused ones leave the boat
        const int64_t id = store.AddReport(p);
        {
          std::lock_guard<std::mutex> lock(m);
          round[id] = p;
        }
        roundDone.arrive_and_wait();
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(misplaced, 0);
  ASSERT_EQ(sent.size(), size_t(kThreads * kRounds));  // no id given twice
  std::map<int64_t, TPositionReport> stored;
  for (const TPositionReport& p : fB->ReportsSince(fBoat.fId, 0)) stored[p.fId] = p;
  ASSERT_EQ(stored.size(), sent.size());
  for (const auto& [id, p] : sent) {
    ASSERT_TRUE(stored.count(id)) << id;
    EXPECT_EQ(stored[id].fLat, p.fLat) << id;
    EXPECT_EQ(stored[id].fLon, p.fLon) << id;
    EXPECT_EQ(stored[id].fStatus, p.fStatus) << id;
  }
}

TEST_F(StoreTest, AGateIsPaidOnceWhicheverInstancesAskAtOnce) {
  TRaceRecord race;
  race.fName = "Ilhabela-20230301-1210";
  race.fVenue = "Ilhabela";
  race.fStart = 45000.5;
  race.fClose = 45001;
  std::vector<TGateRecord> gates(1);
  gates[0].fGateID = 10000;
  gates[0].fToken = "tok10000";
  gates[0].fKind = gkRace;
  gates[0].fSeq = 1;
  gates[0].fCoins = 7;
  ASSERT_TRUE(fA->AddRace(race, gates));
  // The same race scheduled by the other instance a moment later: refused, nothing added.
  TRaceRecord again = race;
  std::vector<TGateRecord> againGates = gates;
  againGates[0].fToken = "other";
  EXPECT_FALSE(fB->AddRace(again, againGates));
  EXPECT_EQ(fB->RaceGates(race.fId).size(), 1u);
  fB->Enroll(fBoat.fId, race.fId, -23.8, 45.3, 45000.4);
  auto gate = fB->FindGate(10000, "tok10000");
  ASSERT_TRUE(gate);
  EXPECT_FALSE(fB->FindGate(10000, "other"));

  std::atomic<int> paid{0};
  std::vector<std::thread> crossers;
  for (int t = 0; t < 8; ++t) {
    crossers.emplace_back([&, t] {
      int64_t coins = 0;
      if ((t % 2 ? *fA : *fB).CrossGate(GateCrossing(fBoat.fId, *gate, true, 45000.6), coins))
        ++paid;
      EXPECT_EQ(coins, 7);
    });
  }
  for (auto& c : crossers) c.join();
  EXPECT_EQ(paid.load(), 1);
  EXPECT_EQ(fA->FindBoatById(fBoat.fId)->fCoins, 7);
  auto entries = fA->RaceEntries(race.fId);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fGatesPassed, 1);
  EXPECT_DOUBLE_EQ(entries[0].fFinishTime, 45000.6);
}

TEST_F(StoreTest, CoinGateIdsStayDistinctAcrossInstances) {
  std::vector<std::thread> adders;
  std::mutex m;
  std::vector<int32_t> ids;
  for (int t = 0; t < 6; ++t) {
    adders.emplace_back([&, t] {
      std::vector<TGateRecord> add(3);
      for (int i = 0; i < 3; ++i) {
        add[i].fToken = "c" + std::to_string(t) + "_" + std::to_string(i);
        add[i].fLat = 10 + t;
        add[i].fLon = 20;
        add[i].fExpires = 45001;
      }
      EXPECT_TRUE((t % 2 ? *fA : *fB).AddCoinGates(add, 45000, AssignCoinGateIds));
      std::lock_guard<std::mutex> lock(m);
      for (const TGateRecord& g : add) ids.push_back(g.fGateID);
    });
  }
  for (auto& a : adders) a.join();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 18);
  EXPECT_EQ(fA->CoinGatesNear(12, 20, 0.1, 45000.5).size(), 3u);
  // Expired ones are gone at the next allocation and their ids are handed out again.
  std::vector<TGateRecord> later(1);
  later[0].fToken = "later";
  later[0].fExpires = 45003;
  EXPECT_TRUE(fB->AddCoinGates(later, 45002, AssignCoinGateIds));
  EXPECT_EQ(later[0].fGateID, 1);
  EXPECT_TRUE(fA->CoinGatesNear(12, 20, 0.1, 45002).empty());
}

TEST(PostgresStore, MigratesOnceAndRefusesASchemaNewerThanItsOwn) {
  TTempDir dir;
  TTestStore space(dir.fPath);
  if (!space.SkipReason().empty()) GTEST_SKIP() << space.SkipReason();
  if (!space.IsPostgres()) GTEST_SKIP() << "a PostgreSQL case";
  {
    // Three instances starting at once on an empty database: one creates the schema.
    std::vector<std::unique_ptr<TPostgresStore>> stores(3);
    std::vector<std::thread> starts;
    for (auto& s : stores) {
      // The vector already has its three elements, so each thread fills its own slot and nothing
      // moves. An exception leaving a thread ends the whole program, so a constructor that loses
      // the race for the schema must not throw.
      starts.emplace_back([&s, &space] { s = std::make_unique<TPostgresStore>(space.Setting()); });
    }
    for (auto& t : starts) t.join();
    TBoatRecord b;
    b.fName = "Gannet";
    b.fPasswordSalt = b.fPasswordHash = "x";
    ASSERT_TRUE(stores[0]->AddBoat(b));
    EXPECT_TRUE(stores[2]->FindBoat("gannet"));
  }
  // Goes around the store with a plain libpq connection, once the block above has closed all three
  // stores, to leave a version one higher than the code knows.
  PGconn* c = PQconnectdb(space.Setting().c_str());
  PGresult* r = PQexec(c, "UPDATE schema_version SET version = version + 1");
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK);
  PQclear(r);
  PQfinish(c);
  EXPECT_THROW(TPostgresStore{space.Setting()}, EPostgresError);

  // A host starting with a slash is a socket directory to libpq; nothing listens in this one, so
  // the failure to connect must surface as the same exception type.
  EXPECT_THROW(TPostgresStore("host=/nonexistent-socket-dir dbname=tarv connect_timeout=2"),
               EPostgresError);
}

// An equals sign alone does not decide: "/srv/a=b/tarv.db" has one and is still a file, while
// spaces around the keyword and its sign do not stop a string from counting as a connection
// string.
TEST(StoreSetting, AConnectionStringNamesPostgresAnythingElseAFile) {
  EXPECT_FALSE(IsPostgresConnString("/var/lib/tarv/tarv.db"));
  EXPECT_TRUE(IsPostgresConnString("postgresql://tarv@localhost/tarv"));
  EXPECT_TRUE(IsPostgresConnString("host=/tmp/s dbname=tarv"));
  EXPECT_TRUE(IsPostgresConnString(" dbname = tarv"));
  EXPECT_FALSE(IsPostgresConnString("/srv/a=b/tarv.db"));
  EXPECT_FALSE(IsPostgresConnString("tarv.db"));
}

}  // namespace
