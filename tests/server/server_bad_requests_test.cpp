// Bad requests of every kind get the protocol's error answers and change nothing.

#include <random>

#include "regatta/url_encoding.h"
#include "server_fixture.h"
#include "util/number_format.h"

namespace {

// What a bad request must leave as it was.
struct TSnapshot {
  // The count takes no boat name, so a report stored under the wrong boat shows up here as well.
  int64_t fReports = 0;
  double fLat = 0, fLon = 0;
  int64_t fCoins = 0, fRace = 0;
  std::string fToken;
  // Compares member by member, positions included, with no tolerance. That is right here because
  // both sides are read back from the store with no arithmetic in between.
  bool operator==(const TSnapshot&) const = default;
};

}  // namespace

// Two boats are logged in before a test starts. Kestrel is the target of the bad requests; Osprey
// supplies tokens that are genuine but belong to someone else.
class BadRequestTest : public ServerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because NewBoat sends real HTTP requests and needs the listener
    // and its port.
    ServerTest::SetUp();
    fSession = NewBoat("Kestrel");
    fOther = NewBoat("Osprey", "Lisbon");
  }
  // Reads the store directly instead of asking the server, so a change shows even when the answer
  // claimed a refusal. Kestrel must exist and have a session, as both lookups are dereferenced
  // unchecked.
  TSnapshot Snap() {
    TSnapshot s;
    s.fReports = fStore->CountReports();
    auto b = fStore->FindBoat("Kestrel");
    s.fLat = b->fLat;
    s.fLon = b->fLon;
    s.fCoins = b->fCoins;
    s.fRace = b->fRaceId;
    // A new login kills the tokens of the one before, so a bad login that still replaced the
    // session would show in this field.
    s.fToken = fStore->FindSession(b->fId)->fServerToken;
    return s;
  }
  TTARVSession fSession, fOther;
};

// Queries as a hostile or broken client might send them; each is answered with "st" not "ok"
// and the given words in "emsg".
TEST_F(BadRequestTest, MalformedAndUnsignedRequestsAreRefused) {
  // The boat lies at Santos, latitude -24.10, so this report is 0.1 degree (6 nm) away and would
  // change the snapshot if it were stored. Longitudes are west-positive: 46.3 is 46.3 W.
  TBoatReport r;
  r.fLat = -24.0f;
  r.fLon = 46.3f;
  // fQuery is the text before URL encoding, which lets the cases below cut it at "sk=" or alter a
  // digit and then encode the result.
  const std::string goodPut = BuildPutPointRequest(sSettings, fSession, "Kestrel", r).fQuery;
  // The same report signed with the other boat's tokens, and with a digest off by one digit.
  const std::string foreignPut = BuildPutPointRequest(sSettings, fOther, "Kestrel", r).fQuery;
  // The digest ends the query, so changing the last character spoils the digest and leaves the
  // report intact. A final "0" becomes "1" and any other digit becomes "0", so the text is sure to
  // differ.
  std::string badDigest = goodPut;
  badDigest.back() = badDigest.back() == '0' ? '1' : '0';
  const std::string races = BuildGetRacesRequest(sSettings, fSession, "Kestrel").fQuery;

  // fPathAndQuery goes out exactly as written here. fEmsg is searched for within the message, so
  // it must not be empty: an empty text would match any answer.
  struct TCase {
    const char* fWhat;
    std::string fPathAndQuery;
    std::string fEmsg;
  } cases[] = {
      {"no query at all", "/tarv/putpt.txt", "invalid request"},
      {"keys out of order", "/tarv/putpt.txt?" + URLEncode("lat=1&b=Kestrel"), "invalid request"},
      {"report without digest",
       "/tarv/putpt.txt?" + URLEncode(goodPut.substr(0, goodPut.find("sk="))), "invalid request"},
      {"report with a wrong digest", "/tarv/putpt.txt?" + URLEncode(badDigest), "invalid key"},
      {"report signed with another boat's tokens", "/tarv/putpt.txt?" + URLEncode(foreignPut),
       "invalid key"},
      {"broken percent escape", "/tarv/putpt.txt?b=Kestrel%2", "invalid request"},
      {"races request with an empty key", "/tarv/getraces.cgi?b=Kestrel&sk=", "invalid key"},
      {"races request for another boat",
       "/tarv/getraces.cgi?" + BuildGetRacesRequest(sSettings, fSession, "Osprey").fQuery,
       "invalid key"},
      {"gates without a position", "/tarv/getgates.cgi?b=Kestrel&sk=00", "invalid request"},
      {"winds with a wrong key",
       "/tarv/getwinds.cgi?b=Kestrel&lat=1&lon=2&bs=3&cap=4&sk=0123456789abcdef0123456789abcdef",
       "invalid key"},
      {"overlong query", "/tarv/getraces.cgi?" + races + std::string(5000, 'x'), "invalid request"},
      {"login with a password but no token", "/tarv/login.txt?" + URLEncode("b=Kestrel&p=secret1"),
       "invalid request"},
      {"login with a wrong password",
       PathOf(BuildLoginRequest(sSettings, "Kestrel", "secret2", NewClientToken())),
       "wrong boat name or password"},
      {"login of an unknown boat",
       PathOf(BuildLoginRequest(sSettings, "Nobody", "secret1", NewClientToken())),
       "wrong boat name or password"},
      {"login with an unsealed token",
       "/tarv/login.txt?" + URLEncode("b=Kestrel&p=secret1&ct=ABCDEFGHIJ"), "invalid client token"},
      {"enrolment with a forged hash",
       "/tarv/enroll.txt?" + URLEncode("b=Kestrel&v=Guanabara&h=1234ABCD"),
       "invalid enrolment hash"},
      {"enrolment in an unknown venue",
       PathOf(BuildEnrollRequest(sSettings, "Kestrel", "Atlantis")), "unknown venue"},
      {"wind grid off the globe", "/getwindgrid.cgi?lat=95.000&lon=0.000", "invalid request"},
  };
  // Taken once, before the loop: the first case reported as changed is the culprit, and the ones
  // after it fail merely because the state stays different.
  const TSnapshot before = Snap();
  for (const TCase& c : cases) {
    const THttpResult res = Get(c.fPathAndQuery);
    TNameValueAnswer a(res.fBody);
    EXPECT_FALSE(a.IsOk()) << c.fWhat;
    // This also catches a request that got no answer: Get then returns an empty body, which has no
    // "emsg" to match.
    EXPECT_NE(a.Value("emsg").find(c.fEmsg), std::string::npos)
        << c.fWhat << ": " << a.Value("emsg");
    EXPECT_EQ(Snap(), before) << c.fWhat;
  }
  // A session-ending message names both words the client looks for.
  TNameValueAnswer bad(Get("/tarv/putpt.txt?" + URLEncode(badDigest)).fBody);
  const std::string emsg = LowerCase(bad.Value("emsg"));
  EXPECT_NE(emsg.find("invalid"), std::string::npos);
  EXPECT_NE(emsg.find("key"), std::string::npos);
}

// Kestrel was registered in mixed case. Login and report both use the capitals, so the digest is
// built over the name as typed while the store must still find the one boat.
TEST_F(BadRequestTest, BoatNamesMatchWithoutRegardToCase) {
  // The player may type the boat name in another case at login; the session works with it.
  const TTARVSession s = Login("KESTREL");
  ASSERT_FALSE(s.fSrvToken.empty());
  fClock.AdvanceSeconds(60);
  EXPECT_TRUE(PutPoint(s, "KESTREL", -24.1, 46.3).IsOk());
  // PutPoint narrows the position to float, where neighbouring values near 24 lie about 2e-6
  // apart, so an exact match with -24.1 cannot be asked.
  EXPECT_NEAR(fStore->FindBoat("Kestrel")->fLat, -24.1, 1e-5);
}

TEST_F(BadRequestTest, OldAndExpiredSessionsAreInvalid) {
  TBoatReport r;
  r.fLat = -24.1f;
  r.fLon = 46.3f;
  // A copy of the tokens from set-up; the login on the next line replaces that session on the
  // server but not in this variable.
  const TTARVSession old = fSession;
  const TTARVSession fresh = Login("Kestrel");
  ASSERT_FALSE(fresh.fSrvToken.empty());
  // The tokens of the earlier login are dead: a replay of a report signed with them fails.
  EXPECT_EQ(TNameValueAnswer(Send(BuildPutPointRequest(sSettings, old, "Kestrel", r)).fBody)
                .Value("emsg"),
            "invalid key");
  // The same position is accepted with the new tokens, which shows that the refusal above came
  // from the tokens and not from the report.
  EXPECT_TRUE(PutPoint(fresh, "Kestrel", -24.1, 46.3).IsOk());
  // Tokens expire.
  fClock.AdvanceSeconds(25 * 3600);
  // Read after the accepted report, so the expired one is all that could raise it. The manual
  // clock makes the 25 hours pass at once.
  const int64_t reports = fStore->CountReports();
  EXPECT_EQ(TNameValueAnswer(Send(BuildPutPointRequest(sSettings, fresh, "Kestrel", r)).fBody)
                .Value("emsg"),
            "invalid key");
  EXPECT_EQ(fStore->CountReports(), reports);
}

TEST_F(BadRequestTest, RegistrationRepeatsTheFormChecks) {
  // The texts stand in the order first name, last name, e-mail, boat, password, port, expected
  // message. A row spoils one value and keeps the others acceptable, so the message can be traced
  // to that value.
  struct TCase {
    const char* fWhat;
    std::string fFirst, fLast, fEmail, fBoat, fPassword, fPort, fEmsg;
  } cases[] = {
      {"boat name starting with 1", "Ana", "Lima", "a@b.c", "1boat", "secret1", "Santos",
       "boatname with invalid chars"},
      {"SQL in the boat name", "Ana", "Lima", "a@b.c", "x';DROP TABLE boats;--", "secret1",
       "Santos", "boatname with invalid chars"},
      {"a second key smuggled in the boat name", "Ana", "Lima", "a@b.c", "bob&po=Lisbon", "secret1",
       "Santos", "boatname with invalid chars"},
      {"a key smuggled in the first name", "Ana&l=X", "Lima", "a@b.c", "Gull", "secret1", "Santos",
       "name with invalid chars"},
      {"euro sign in a name",
       "\xE2\x82\xAC"
       "uro",
       "Lima", "a@b.c", "Gull", "secret1", "Santos", "first name with invalid chars"},
      {"e-mail with a blank", "Ana", "Lima", "a b@c", "Gull", "secret1", "Santos",
       "email address invalid"},
      {"five-character password", "Ana", "Lima", "a@b.c", "Gull", "12345", "Santos",
       "password must have at least 6 chars"},
      {"no port chosen", "Ana", "Lima", "a@b.c", "Gull", "secret1", "choose port..", "choose port"},
      {"a port nobody knows", "Ana", "Lima", "a@b.c", "Gull", "secret1", "Atlantis",
       "Invalid port selection"},
      {"overlong boat name", "Ana", "Lima", "a@b.c", std::string(60, 'a'), "secret1", "Santos",
       "value too long"},
      {"the same boat name in other case", "Ana", "Lima", "a@b.c", "KESTREL", "secret1", "Santos",
       "already exists"},
  };
  for (const TCase& c : cases) {
    // Register takes boat, port and password before the names, unlike the table. All are strings,
    // so a swapped pair would compile and test the wrong thing.
    TNameValueAnswer a = Register(c.fBoat, c.fPort, c.fPassword, c.fFirst, c.fLast, c.fEmail);
    EXPECT_FALSE(a.IsOk()) << c.fWhat;
    EXPECT_NE(a.Value("emsg").find(c.fEmsg), std::string::npos)
        << c.fWhat << ": " << a.Value("emsg");
  }
  // "Gull" is the boat name in the rows where another value is bad. "bob" is what "bob&po=Lisbon"
  // would leave behind if the server split it at the "&".
  EXPECT_FALSE(fStore->FindBoat("Gull"));
  EXPECT_FALSE(fStore->FindBoat("bob"));
  // The table of boats is still there and still answers.
  EXPECT_TRUE(fStore->FindBoat("Kestrel"));
  // What the form accepts, the server accepts: a leading "0" or "_", an accented first name.
  EXPECT_TRUE(Register("0boat", "Santos", "secret1", "Jos\xC3\xA9").IsOk());
  // A password may hold "&" and "=" (it is the one free value of the query).
  ASSERT_TRUE(Register("Skua", "Santos", "pa&ct=ss=1 +%").IsOk());
  EXPECT_FALSE(Login("Skua", "pa&ct=ss=1 +%").fSrvToken.empty());
  // Guards against a password cut short at a separator. If registration and login both stopped at
  // the last "=", the stored password would be "pa&ct=ss" and this shorter one would get in.
  EXPECT_TRUE(Login("Skua", "pa&ct=ss").fSrvToken.empty());
  TNameValueAnswer doha = Register("_boat", "Doha, Qatar");
  EXPECT_TRUE(doha.IsOk()) << doha.Value("emsg");
}

TEST_F(BadRequestTest, EnrolmentNeedsALoggedInBoat) {
  // Registered but never logged in: the registration session has no client token.
  ASSERT_TRUE(Register("Petrel").IsOk());
  // The request is built from boat and venue without any session, so the server has to find out by
  // itself that no login took place.
  TNameValueAnswer a(Send(BuildEnrollRequest(sSettings, "Petrel", "Guanabara")).fBody);
  EXPECT_FALSE(a.IsOk());
  EXPECT_EQ(a.Value("emsg"), "login before enrolling");
  EXPECT_EQ(fStore->FindBoat("Petrel")->fRaceId, 0);
}

TEST_F(BadRequestTest, GarbledQueriesNeverBreakTheServer) {
  // Valid queries of every kind with random bytes changed, cut or repeated: each gets an answer
  // and no report is stored from a query whose digest no longer matches.
  TBoatReport r;
  r.fLat = -24.1f;
  r.fLon = 46.3f;
  struct TSeed {
    std::string fPath;
    std::string fQuery;
  };
  // Takes the encoded text after the "?", so the edits below also hit percent escapes.
  auto q = [](const TRegattaRequest& req) { return req.fURL.substr(req.fURL.find('?') + 1); };
  const std::vector<TSeed> seeds = {
      {"/tarv/regboat.txt",
       q(BuildRegBoatRequest(sSettings, "Ana", "Lima", "a@b.c", "secret1", "Fulmar", "Santos"))},
      {"/tarv/login.txt", q(BuildLoginRequest(sSettings, "Kestrel", "secret1", NewClientToken()))},
      {"/tarv/putpt.txt", q(BuildPutPointRequest(sSettings, fSession, "Kestrel", r))},
      {"/tarv/getraces.cgi", q(BuildGetRacesRequest(sSettings, fSession, "Kestrel"))},
      {"/tarv/enroll.txt", q(BuildEnrollRequest(sSettings, "Kestrel", "Riviera"))},
      {"/tarv/getgates.cgi", q(BuildGetGatesRequest(sSettings, fSession, "Kestrel", -24, 46))},
      {"/tarv/gx.cgi", q(BuildGateCrossedRequest(sSettings, fSession, "Kestrel", 10001, "X"))},
      {"/tarv/getwinds.cgi",
       q(BuildGetWindsRequest(sSettings, fSession, "Kestrel", -24, 46, 5, 90))},
      {"/tarv/getranking.txt", "r=Nothing"},
      {"/getwindgrid.cgi", "lat=-24.000&lon=-46.000"},
  };
  // The seed is fixed and the draws are reduced with "%", not with a standard distribution whose
  // results differ between libraries. The generator therefore gives the same numbers in every run,
  // though the tokens in the seeds may differ.
  std::mt19937 rng(20261218);
  const int64_t reports = fStore->CountReports();
  for (const TSeed& s : seeds) {
    for (int i = 0; i < 150; ++i) {
      std::string text = s.fQuery;
      const int edits = 1 + static_cast<int>(rng() % 4);
      // Erasing can use up a short query: "r=Nothing" has 9 characters and one edit removes up to
      // 8. The loop must stop then, since the next "%" would divide by zero.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = rng() % text.size();
        switch (rng() % 4) {
          case 0:
            text[at] = static_cast<char>(rng() % 256);
            break;
          case 1:
            // The position is inside the text, and erase stops at its end when the count reaches
            // further.
            text.erase(at, 1 + rng() % 8);
            break;
          case 2:
            // Repeats up to 16 characters from the front, which tends to give duplicate keys.
            // substr makes a copy, so inserting into the same string is fine.
            text.insert(at, text.substr(0, 1 + rng() % 16));
            break;
          default:
            text.insert(at, std::string(1, "&=%+"[rng() % 4]));
            break;
        }
      }
      // Calls the service directly, past the HTTP front, so bytes that a request line could not
      // carry, such as NUL or a line break, still reach the parser.
      THttpAnswer a = fService->Handle(s.fPath, text);
      // The 1500 queries come in one burst; a throttled 429 would fail here, which is why the
      // fixture's configuration lifts the limits.
      EXPECT_TRUE(a.fStatus == 200 || a.fStatus == 404) << s.fPath;
      if (s.fPath != "/getwindgrid.cgi" && s.fPath != "/tarv/getranking.txt") {
        EXPECT_FALSE(a.fBody.empty()) << s.fPath;
      }
    }
  }
  EXPECT_EQ(fStore->CountReports(), reports);
}

TEST_F(BadRequestTest, TheLogNamesNoPasswordTokenOrQuery) {
  const std::string password = "Very$ecret42";
  ASSERT_TRUE(Register("Gannet", "Santos", password).IsOk());
  TTARVSession s = Login("Gannet", password);
  // An empty token would be "found" at position 0 of any line, so the searches below need a real
  // one.
  ASSERT_FALSE(s.fSrvToken.empty());
  // The wrong password contains the right one, so the same search also catches a failed login that
  // logs what was typed.
  Login("Gannet", "wrong-" + password);
  PutPoint(s, "Gannet", -24.1, 46.3);
  Send(BuildGetRacesRequest(sSettings, s, "Gannet"));
  std::lock_guard<std::mutex> lock(fLogMutex);
  // Five requests were sent above. Without this check an empty log would pass the loop unnoticed.
  ASSERT_GE(fLogLines.size(), 5u);
  for (const std::string& line : fLogLines) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find(s.fSrvToken), std::string::npos) << line;
    EXPECT_EQ(line.find(s.fClientToken), std::string::npos) << line;
    // A secret may be percent-encoded in a query and escape the plain searches above; looking for
    // the "?" catches a logged query in any encoding.
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
    EXPECT_EQ(line.find("sk="), std::string::npos) << line;
  }
}
