// What the client puts on the wire and how the server reads it back.

#include <gtest/gtest.h>

#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "regatta/url_encoding.h"
#include "test_keys.h"

namespace {

const TTARVSession kSession{"SRVTOK77", "AB12CD34EF"};

// The query part of a URL (after the first "?").
std::string QueryOf(const std::string& url) { return url.substr(url.find('?') + 1); }

TEST(URLEncoding, EscapesAllButTheKeptCharacters) {
  const std::pair<std::string, std::string> table[] = {
      {"a=b&c d", "a%3Db%26c+d"},       {"!$'()*-._@", "!$'()*-._@"}, {"Jos\xC3\xA9", "Jos%C3%A9"},
      {"~/+%?#", "%7E%2F%2B%25%3F%23"}, {"AZaz09", "AZaz09"},
  };
  for (const auto& [plain, encoded] : table) {
    EXPECT_EQ(URLEncode(plain), encoded);
    std::string back;
    EXPECT_TRUE(URLDecode(encoded, QueryForm::Encoded, back));
    EXPECT_EQ(back, plain);
  }
  std::string out;
  EXPECT_TRUE(URLDecode("a+b%20c", QueryForm::Plain, out));
  EXPECT_EQ(out, "a+b c");
  for (const char* bad : {"%", "%4", "%G1", "ab%zz"})
    EXPECT_FALSE(URLDecode(bad, QueryForm::Encoded, out)) << bad;
}

TEST(LoginRequest, EncodedOnceAndSplitBackWithAPasswordHoldingMarkers) {
  const TRegattaSettings s = TestSettings(Key206());
  const TRegattaRequest r = BuildLoginRequest(s, " Boat ", " my &ct=p=ss ", kSession.fClientToken);
  EXPECT_EQ(r.fPath, "/tarv/login.txt");
  const std::string prefix =
      "https://regatta.test/scripts/TarvGate.dll/1/tarv/"
      "login.txt?b%3DBoat%26p%3Dmy+%26ct%3Dp%3Dss%26ct%3D";
  EXPECT_EQ(r.fURL.substr(0, prefix.size()), prefix);

  TDecodedQuery q;
  ASSERT_TRUE(DecodeQuery(QueryOf(r.fURL), QueryForm::Encoded, kLoginMarkers, 1, q));
  EXPECT_EQ(q.Value("b"), "Boat");
  EXPECT_EQ(q.Value("p"), "my &ct=p=ss");
  EXPECT_EQ(ServerAgent(Key206()).TARVServerDecrypt(q.Value("ct")), kSession.fClientToken);

  EXPECT_THROW(BuildLoginRequest(s, "  ", "secret", "T"), Exception);
  try {
    BuildLoginRequest(s, "Boat", "   ", "T");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "password empty");
  }
}

TEST(RegistrationAndEnrolment, ServerUnsealsTheHashItRecomputes) {
  const TRegattaSettings s = TestSettings(Key206());
  const TTARVSecretAgent server = ServerAgent(Key206());
  const TRegattaRequest reg = BuildRegBoatRequest(s, "Jos\xC3\xA9", "Silva", "js@x.org",
                                                  "pa ss&b=1", "Boat_1", "Doha, Qatar");
  TDecodedQuery q;
  ASSERT_TRUE(DecodeQuery(QueryOf(reg.fURL), QueryForm::Encoded, kRegBoatMarkers, 3, q));
  EXPECT_EQ(q.fValues, (std::vector<std::string>{"Jos\xC3\xA9", "Silva", "js@x.org", "pa ss&b=1",
                                                 "Boat_1", "Doha, Qatar", q.Value("h")}));
  EXPECT_EQ(
      server.TARVServerDecrypt(q.Value("h")),
      RegBoatHash("Jos\xC3\xA9", "Silva", "js@x.org", "Boat_1", "pa ss&b=1", "Doha, Qatar", s));

  const TRegattaRequest en = BuildEnrollRequest(s, "Boat_1", "Rio Bay");
  ASSERT_TRUE(DecodeQuery(QueryOf(en.fURL), QueryForm::Encoded, kEnrollMarkers, 1, q));
  EXPECT_EQ(q.Value("v"), "Rio Bay");
  EXPECT_EQ(server.TARVServerDecrypt(q.Value("h")), EnrollHashText("Rio Bay", "Boat_1", s));
}

TEST(PositionReport, QueryEndsWithSailNumberThenDigestAndTheServerChecksIt) {
  const TRegattaSettings s = TestSettings(Key206());
  TBoatReport boat;
  boat.fLat = -23.1f;
  boat.fLon = 43.25f;
  boat.fTWS = 12.345f;
  boat.fTWD = 180.04f;
  boat.fTWA = 45;
  boat.fSOG = 6.66f;
  boat.fCap = 271.5f;
  boat.fSailNumber = 2;
  const TRegattaRequest r = BuildPutPointRequest(s, kSession, "Boat", boat);
  const std::string built =
      "b=Boat&lat=-23.1000003814697&lon=43.25&ws=12.35&wd=180.0&wa=45.0&bs=6.7&bc=272&sn=2";
  EXPECT_EQ(r.fQuery, built + "sk=" +
                          RequestDigest(s, "pR", kSession.fSrvToken, kSession.fClientToken, built));
  EXPECT_EQ(r.fURL,
            "https://regatta.test/scripts/TarvGate.dll/1/tarv/putpt.txt?" + URLEncode(r.fQuery));

  TDecodedQuery q;
  ASSERT_TRUE(DecodeQuery(QueryOf(r.fURL), QueryForm::Encoded, kPutPointMarkers, 0, q));
  EXPECT_EQ(q.Value("sn"), "2");
  EXPECT_EQ(q.fDigestQuery, built);
  EXPECT_TRUE(CheckRequestDigest(s, "pR", kSession, q.fDigestQuery, q.Value("sk")));
  EXPECT_FALSE(CheckRequestDigest(s, "pL", kSession, q.fDigestQuery, q.Value("sk")));
  EXPECT_FALSE(
      CheckRequestDigest(s, "pR", {"OTHER", kSession.fClientToken}, q.fDigestQuery, q.Value("sk")));
  // Without a number it does not read as a numbered report.
  EXPECT_FALSE(DecodeQuery(QueryOf(r.fURL), QueryForm::Encoded, kPutPointNumberedMarkers, 0, q));

  // A numbered report: the number follows the sail number, under the digest.
  boat.fNumber = 17;
  const TRegattaRequest numbered = BuildPutPointRequest(s, kSession, "Boat", boat);
  ASSERT_TRUE(
      DecodeQuery(QueryOf(numbered.fURL), QueryForm::Encoded, kPutPointNumberedMarkers, 0, q));
  EXPECT_EQ(q.Value("sn"), "2");
  EXPECT_EQ(q.Value("n"), "17");
  EXPECT_EQ(q.fDigestQuery, built + "&n=17");
  EXPECT_TRUE(CheckRequestDigest(s, "pR", kSession, q.fDigestQuery, q.Value("sk")));

  EXPECT_THROW(BuildPutPointRequest(s, {"", "T"}, "Boat", boat), Exception);
  try {
    BuildPutPointRequest(s, kSession, " ", boat);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "boatname empty");
  }
}

TEST(PlayRequests, PlainQueriesWithDigestAfterTheTrailingAmpersand) {
  TRegattaSettings s = TestSettings(Key206());
  struct Case {
    const char* name;
    TRegattaRequest request;
    std::string url;  // without the digest
    const std::vector<std::string>& markers;
  } cases[] = {
      {"races", BuildGetRacesRequest(s, kSession, " Boat "),
       "https://regatta.test/scripts/TarvGate.dll/1/tarv/getraces.cgi?b=Boat&", kGetRacesMarkers},
      {"gates", BuildGetGatesRequest(s, kSession, "Boat", -23.5, 43.25),
       "https://regatta.test/scripts/TarvGate.dll/1/tarv/"
       "getgates.cgi?b=Boat&lat=-23.50000&lon=-43.25000&",
       kGetGatesMarkers},
      {"gate crossed", BuildGateCrossedRequest(s, kSession, "Boat", 10001, "gT0k"),
       "https://regatta.test/scripts/TarvGate.dll/1/tarv/gx.cgi?b=Boat&gi=10001&gt=gT0k&",
       kGateCrossedMarkers},
      {"winds", BuildGetWindsRequest(s, kSession, "Boat", 1.5, -120.125, 6.54, 89.6),
       "https://regatta.test/scripts/TarvGate.dll/1/tarv/"
       "getwinds.cgi?b=Boat&lat=1.50000&lon=120.12500&bs=6.5&cap=90&",
       kGetWindsMarkers},
  };
  for (const Case& c : cases) {
    const std::string built = c.url.substr(c.url.find('?') + 1);
    EXPECT_EQ(
        c.request.fURL,
        c.url + "sk=" + RequestDigest(s, "pL", kSession.fSrvToken, kSession.fClientToken, built))
        << c.name;
    TDecodedQuery q;
    ASSERT_TRUE(DecodeQuery(QueryOf(c.request.fURL), QueryForm::Plain, c.markers, 0, q)) << c.name;
    EXPECT_EQ(q.fDigestQuery, built) << c.name;
    EXPECT_TRUE(CheckRequestDigest(s, "pL", kSession, q.fDigestQuery, q.Value("sk"))) << c.name;
  }
  EXPECT_EQ(BuildGetRankingRequest(s, "Race 1").fURL,
            "https://regatta.test/scripts/TarvGate.dll/1/tarv/getranking.txt?r=Race 1");
  EXPECT_EQ(BuildWindGridRequest(s, -23.5, 43.25).fURL,
            "https://regatta.test/scripts/TarvGate.dll/1/getwindgrid.cgi?lat=-23.500&lon=-43.250");
  s.fUseHttps = false;
  EXPECT_EQ(BuildGetRankingRequest(s, "R").fURL,
            "http://regatta.test:8080/tarv/getranking.txt?r=R");
  s.fUseHttps = true;
  s.fHttpsPort = 8443;
  EXPECT_EQ(BuildGetRankingRequest(s, "R").fURL,
            "https://regatta.test:8443/scripts/TarvGate.dll/1/tarv/getranking.txt?r=R");
  // The digest's host-and-port text keeps the http port whatever the scheme.
  EXPECT_EQ(s.HostAndPortText(), "regatta.test:8080");
}

TEST(DecodeQuery, RefusesQueriesOfTheWrongShape) {
  TDecodedQuery q;
  EXPECT_FALSE(DecodeQuery("p=1&b=2&ct=3", QueryForm::Encoded, kLoginMarkers, 1, q));
  EXPECT_FALSE(DecodeQuery("b=1&ct=3", QueryForm::Encoded, kLoginMarkers, 1, q));
  EXPECT_FALSE(DecodeQuery("b%3D1%26p%3D%G0%26ct%3D", QueryForm::Encoded, kLoginMarkers, 1, q));
  EXPECT_FALSE(DecodeQuery("", QueryForm::Plain, kGetRacesMarkers, 0, q));
  ASSERT_TRUE(DecodeQuery("b=&p=&ct=", QueryForm::Encoded, kLoginMarkers, 1, q));
  EXPECT_EQ(q.fValues, (std::vector<std::string>{"", "", ""}));
}

}  // namespace
