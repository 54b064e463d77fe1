/*
 * Answers the HTTP requests of a sailing game, turning a path and a raw query into a body and a
 * log line. Handle picks the handler; play requests pass DecodePlay and CheckPlay, which need an
 * unexpired session, so RegBoat or Login comes first, and Enroll needs a login from the same
 * address. Boats, sessions, races, gates and reports live in the store, while rankings, speed
 * budgets and one key object per thread are held in memory. PutPoint judges each position against
 * the stored one, and GateCrossed pays for a gate near the track those accepted reports form.
 * Stored longitudes are west-positive.
 */
#include "server/regatta_service.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>

#include "regatta/tarv_answers.h"
#include "regatta/url_encoding.h"
#include "server/control_chars.h"
#include "server/game_rules.h"
#include "server/land_checker.h"
#include "server/password_hash.h"
#include "server/wind_grid.h"
#include "util/clock.h"
#include "util/great_circle.h"
#include "util/number_format.h"
#include "util/str_token.h"
#include "util/units.h"
#include "wind/wind_cube.h"

namespace {

// Longest accepted values, in bytes: far above anything the client's forms let through.
constexpr size_t kMaxName = 40;
constexpr size_t kMaxEmail = 80;
constexpr size_t kMaxPassword = 128;
constexpr size_t kClientTokenLength = 10;

// Builds the refusal shared by the handlers. The HTTP status is left at its default, because the
// failure is told by "st=error" and the numeric id in the body; the log text names the request and
// is not sent.
THttpAnswer Error(TErrorId id, const std::string& emsg, const std::string& log) {
  THttpAnswer a;
  // The message may echo what the request sent (a venue name): never a line break of its own.
  a.fBody = JoinAnswerLines({"st=error", "errorid=" + std::to_string(static_cast<int>(id)),
                             "emsg=" + EscapeControlChars(emsg)});
  a.fLog = log + ": " + emsg;
  return a;
}

// A name=value (or line) answer and its log line.
THttpAnswer Answer(const std::vector<std::string>& lines, const std::string& log) {
  THttpAnswer a;
  a.fBody = JoinAnswerLines(lines);
  a.fLog = log;
  return a;
}

// The client gets the same fixed text for every malformed request; what was wrong with it goes to
// the log alone.
THttpAnswer BadRequest(const std::string& what) {
  return Error(eiBadRequest, "invalid request", what);
}

// DecodePlay gives this one answer whether the name, the session or the digest failed, so the
// client cannot tell which of them it was.
THttpAnswer InvalidKey(const std::string& what) { return Error(eiInvalidKey, "invalid key", what); }

// The answer of a throttled request: it says so, and when to try again.
THttpAnswer Throttled(const std::string& what, int retrySeconds) {
  THttpAnswer a =
      Error(eiThrottled, "too many attempts, try again in " + std::to_string(retrySeconds) + " s",
            what + " throttled");
  // Kept at one second or more, so that a wait rounded down to 0 does not ask for an immediate
  // retry.
  a.fRetryAfterSeconds = std::max(1, retrySeconds);
  return a;
}

std::string F(double v, int decimals) { return FormatFloat(v, decimals); }

// Both bounds are inclusive, and infinities and NaN are refused. On false, out may already hold
// the refused number, so callers use it only after true.
bool ReadFloat(const std::string& s, double& out, double lo, double hi) {
  return TryStrToFloat(s, out) && std::isfinite(out) && out >= lo && out <= hi;
}

// Brings a longitude into the range above -180 up to and including 180, so that the date line has
// one value: 190 becomes -170, and both 540 and -180 become 180.
double NormalizeLon(double lon) {
  double l = std::remainder(lon, 360.0);
  return l == -180.0 ? 180.0 : l;
}

// The position a play request gives ("lat", and "lon" east-positive) as latitude and the
// west-positive longitude the store keeps; false when either is not a number in range.
bool ReadBoatPosition(const TDecodedQuery& d, double& lat, double& lon) {
  double lonEast;
  if (!ReadFloat(d.Value("lat"), lat, -90, 90) || !ReadFloat(d.Value("lon"), lonEast, -360, 360))
    return false;
  // The sign flips before the range is reduced: 11.5 east is kept as -11.5, and -200 (that is, 160
  // east) becomes 200 and then -160.
  lon = NormalizeLon(-lonEast);
  return true;
}

double DistanceNm(double lat1, double lon1, double lat2, double lon2) {
  double course, distance;
  bool undefined;
  GreatCircleCourseDistance(lat1, lon1, lat2, lon2, course, distance, undefined);
  return distance;
}

// The order of the points matters: the course leads from the first to the second, and Enroll turns
// it by 90 degrees to lay a gate line.
double CourseDeg(double lat1, double lon1, double lat2, double lon2) {
  double course, distance;
  bool undefined;
  GreatCircleCourseDistance(lat1, lon1, lat2, lon2, course, distance, undefined);
  return course;
}

// Distance (nm) from point p to the segment a-b, on a local plane around p.
double SegmentDistanceNm(double plat, double plon, double alat, double alon, double blat,
                         double blon) {
  // A degree of longitude shrinks with the cosine of the latitude, while a degree of latitude
  // stays 60 nm. The remainder in X keeps legs over the date line short: from 179.9 to -179.9 is
  // 0.2 degrees, or 12 nm at the equator, not 359.8 degrees.
  const double k = std::cos(plat * M_PI / 180.0);
  auto X = [&](double lon) { return std::remainder(lon - plon, 360.0) * 60.0 * k; };
  auto Y = [&](double lat) { return (lat - plat) * 60.0; };
  const double ax = X(alon), ay = Y(alat), bx = X(blon), by = Y(blat);
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // t is the place of the nearest point along the segment, 0 at a and 1 at b; the clamp keeps it
  // from running past the ends. With a at (-3, 4) and b at (3, 4), len2 is 36, t is 18/36 = 0.5
  // and the distance is 4 nm. When a equals b, t stays 0 and the distance to that one point
  // results.
  double t = len2 > 0 ? -(ax * dx + ay * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(ax + t * dx, ay + t * dy);
}

// Race names travel unencoded in the ranking URL: letters, digits, "-" and "_" only.
std::string RaceName(const std::string& venue, TDateTime start) {
  std::string n;
  // Anything but a letter or digit becomes "_", a "-" too, so "Doha, Qatar" gives "Doha__Qatar".
  // The cast is needed because isalnum is undefined for negative char values. Minutes in the
  // suffix are enough to tell the races of a venue apart, as they start ten minutes apart or more.
  for (char c : venue) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n + "-" + FormatDateTime("yyyymmdd-hhnn", start);
}

// Decodes one UTF-8 code point at i and moves past it; false on broken UTF-8.
bool NextCodePoint(const std::string& s, size_t& i, uint32_t& cp) {
  // The high bits of the first byte tell how many bytes follow. For C3 A9, extra is 1, the mask
  // 0x1F leaves 3, and 3 << 6 | 0x29 gives 233, the letter é. The caller must pass an i below
  // s.size(); i moves only on success.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int extra;
  if (c < 0x80) {
    extra = 0;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
  } else {
    return false;
  }
  // A sequence cut off by the end of the string is refused here, before the loop below would read
  // past it.
  if (extra > 0 && i + extra >= s.size()) return false;
  cp = extra == 0 ? c : (c & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (d & 0x3F);
  }
  i += extra + 1;
  return true;
}

// Tells the services apart in the per-thread key objects (an address may be reused).
std::atomic<uint64_t> gServiceInstances{0};

}  // namespace

// Every line gets a CR LF, the last one too, and an empty list gives an empty body. Signatures are
// made from the lines before this joining.
std::string JoinAnswerLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// A time of 0 or below means "none" and gives an empty value, so the field name is still sent with
// nothing after the "=".
std::string AnswerDateTime(TDateTime t) {
  return t > 0 ? FormatDateTime("yyyy-mm-dd hh:nn:ss", t) : std::string();
}

// ---- text checks (the same as the registration form's) ----

bool TRegattaService::IsNameSafe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// An empty name passes here, so callers that need one must test for it themselves. The first
// character follows a narrower rule than the rest: of the digits only 0 may lead, so "0cean"
// passes and "7seas" does not.
bool TRegattaService::BoatNameChars(const std::string& s) {
  if (s.empty()) return true;
  char c = s[0];
  bool firstOk = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
                 c == '_' || c == '0';
  if (!firstOk) return false;
  return std::all_of(s.begin() + 1, s.end(), IsNameSafe);
}

// Besides the boat-name characters this admits the code points 192 to 255 without 215 and 247, the
// multiplication and division signs. The text is checked by code point, not by byte: é (233)
// passes, while a space or broken UTF-8 fails. An empty name passes.
bool TRegattaService::PersonNameChars(const std::string& utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t cp;
    if (!NextCodePoint(utf8, i, cp)) return false;
    if (cp < 128 && IsNameSafe(static_cast<char>(cp))) continue;
    if ((cp >= 192 && cp <= 214) || (cp >= 216 && cp <= 246) || (cp >= 248 && cp <= 255)) continue;
    return false;
  }
  return true;
}

// The first character must satisfy the first-character rule of boat names, so "@" cannot lead. An
// empty address passes here; RegBoat refuses it beforehand with its own message.
bool TRegattaService::EmailChars(const std::string& s) {
  if (s.empty()) return true;
  if (!BoatNameChars(s.substr(0, 1))) return false;
  return std::all_of(s.begin() + 1, s.end(), [](char c) { return IsNameSafe(c) || c == '@'; });
}

// ---- service ----

TRegattaService::TRegattaService(const TRegattaSettings& settings, const TTARVKeyPair& key,
                                 IRegattaStore& store, const IWindSource& wind, TLandChecker* land,
                                 const TServiceConfig& config)
    : fSettings(settings),
      fKey(key),
      fStore(store),
      fWind(wind),
      fLand(land),
      fConfig(config),
      fDummyHash(HashPassword(RandomAlnum(12), config.fPasswordIterations)),
      fInstance(++gServiceInstances),
      fSpeedBudgets(config.fJumpSlackNm),
      fLoginFailures(store, "login-failures", config.fLoginFailuresPerBoat),
      fAuthAttempts(store, "auth", config.fAuthPerAddress),
      fWindGrids(store, "wind-grids", config.fWindGridsPerAddress),
      fEnrolByAddress(store, "enrol-address", config.fEnrolPerAddress),
      fEnrolByBoat(store, "enrol-boat", config.fEnrolPerBoat),
      fGateLists(store, "gate-lists", config.fGateListsPerBoat) {}

// Replaces the whole list. RegBoat reads fPorts without a lock, so the ports must be set before
// requests are handled on other threads.
void TRegattaService::SetPorts(
    const std::vector<std::pair<std::string, std::pair<double, double>>>& ports) {
  fPorts = ports;
}

// Reads lines of "name;latitude;longitude" and returns how many ports were taken. RegBoat copies
// the longitude unchanged into the boat, so the file must already hold it west-positive. Lines
// without exactly three fields or with unreadable numbers are skipped.
int TRegattaService::LoadPorts(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw EInOutError("cannot read " + path);
  std::vector<std::pair<std::string, std::pair<double, double>>> ports;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The name may hold a comma ("Doha, Qatar") but never a ";".
    TStringTokenizer tok(line, ";");
    if (tok.Count() != 3) continue;
    double lat, lon;
    if (!TryStrToFloat(tok.GetItem(1), lat) || !TryStrToFloat(tok.GetItem(2), lon)) continue;
    if (lat == 0 && lon == 0) continue;
    ports.push_back({Trim(tok.GetItem(0)), {lat, lon}});
  }
  // The new list takes over only after the whole file was read; when the file cannot be opened,
  // the exception above leaves the earlier ports in place.
  fPorts = ports;
  return static_cast<int>(ports.size());
}

// The reference belongs to the calling thread: it must not be handed to another one, and it ends
// when a second service on the same thread builds its own agent.
const TTARVSecretAgent& TRegattaService::Agent() const {
  // With the key's primes the agent signs through the Chinese remainder theorem, about three
  // times faster; a key file without them falls back to the exponent alone. Each thread keeps
  // its own key object: building one parses the decimal key (about 0.09 ms).
  struct TThreadAgent {
    // 0 matches no service, because the constructor numbers them from 1 by incrementing the
    // counter first.
    uint64_t fService = 0;
    std::unique_ptr<TTARVSecretAgent> fAgent;
  };
  thread_local TThreadAgent mine;
  // A thread that served one service instance and now serves another must not sign with the
  // earlier one's key, so the agent is rebuilt when the instance number differs.
  if (!mine.fAgent || mine.fService != fInstance) {
    mine.fAgent = std::make_unique<TTARVSecretAgent>(TTARVSecretAgent::CreateServer(fKey));
    mine.fService = fInstance;
  }
  return *mine.fAgent;
}

// The signed text depends on the settings and the server token alone, so all answers of one
// session that use it carry the same signature. It proves who answers, not what the lines after it
// say.
std::string TRegattaService::LineSignature(const TTARVSession& session) {
  return fSignatures.Sign(Agent(), SignedLineText(fSettings, session.fSrvToken));
}

// Paths must match exactly. The query is passed on still encoded, because the handlers differ in
// the encoding they expect and the digest check needs the text as it was sent.
THttpAnswer TRegattaService::Handle(const std::string& path, const std::string& rawQuery,
                                    const std::string& clientAddress) {
  // The front logs the path: the outcome does not repeat it.
  if (rawQuery.size() > fConfig.fMaxQueryLength) return BadRequest("overlong query");
  try {
    if (path == "/tarv/regboat.txt") return RegBoat(rawQuery, clientAddress);
    if (path == "/tarv/login.txt") return Login(rawQuery, clientAddress);
    if (path == "/tarv/getraces.cgi") return GetRaces(rawQuery);
    if (path == "/tarv/enroll.txt") return Enroll(rawQuery, clientAddress);
    if (path == "/tarv/getranking.txt") return GetRanking(rawQuery);
    if (path == "/tarv/putpt.txt") return PutPoint(rawQuery);
    if (path == "/tarv/getgates.cgi") return GetGates(rawQuery);
    if (path == "/tarv/gx.cgi") return GateCrossed(rawQuery);
    if (path == "/tarv/getwinds.cgi") return GetWinds(rawQuery);
    if (path == "/getwindgrid.cgi" || path == "/tarv/getwindgrid.cgi")
      return WindGrid(rawQuery, clientAddress);
  } catch (const std::exception& e) {
    // A store or key failure: the request did not complete; the client may retry.
    THttpAnswer a = Error(eiServer, "server error, try again later", "failed");
    // The exception's own text goes to the log only; the client is told no more than to try again.
    a.fLog += std::string(" (") + e.what() + ")";
    return a;
  }
  THttpAnswer a;
  a.fStatus = 404;
  a.fBody = "not found\r\n";
  a.fLog = "not found";
  return a;
}

// Proves that a play request comes from the holder of the boat's session: the tokens are taken
// from the store, never from the request, and sk must match the digest made with them. On false
// the outputs may be partly filled and must not be used.
bool TRegattaService::CheckPlay(const std::string& boatName, const std::string& tag,
                                const std::string& digestQuery, const std::string& sk,
                                TBoatRecord& boat, TTARVSession& session, int64_t& reportSeq) {
  if (boatName.empty() || boatName.size() > kMaxName || !BoatNameChars(boatName)) return false;
  // One read for both: names match without regard to case, as at login.
  auto found = fStore.FindBoatAndSession(boatName);
  if (!found) return false;
  const std::optional<TSessionRecord>& s = found->session;
  // A session ends at the very moment of its expiry, not after it, and a boat without a session
  // fails in the same way.
  if (!s || s->fExpires <= NowUTC()) return false;
  session.fSrvToken = s->fServerToken;
  session.fClientToken = s->fClientToken;
  reportSeq = s->fReportSeq;
  if (!CheckRequestDigest(fSettings, tag, session, digestQuery, sk)) return false;
  // The boat is handed over last, after the digest has matched, so a refused request never yields
  // a boat record.
  boat = std::move(found->boat);
  return true;
}

// Returns the refusal to send, or nothing when the request is good, in which case play holds the
// decoded fields, the boat, the session tokens and the last report number. Handlers must call it
// before they use any of these.
std::optional<THttpAnswer> TRegattaService::DecodePlay(const std::string& q, QueryForm form,
                                                       const std::vector<std::string>& markers,
                                                       const std::string& tag,
                                                       const std::string& what,
                                                       TPlayRequest& play) {
  if (!DecodeQuery(q, form, markers, 0, play.d)) return BadRequest(what + " malformed");
  if (!CheckPlay(play.d.Value("b"), tag, play.d.fDigestQuery, play.d.Value("sk"), play.boat,
                 play.session, play.reportSeq)) {
    return InvalidKey(what);
  }
  return std::nullopt;
}

// ---- registration ----

THttpAnswer TRegattaService::RegBoat(const std::string& q, const std::string& address) {
  TDecodedQuery d;
  if (!DecodeQuery(q, QueryForm::Encoded, kRegBoatMarkers, 3, d)) {
    return BadRequest("regboat malformed");
  }
  // From here on only the trimmed values count, in the checks, in the hash and in the stored
  // record.
  const std::string first = Trim(d.Value("f")), last = Trim(d.Value("l"));
  const std::string email = Trim(d.Value("e")), password = Trim(d.Value("p"));
  const std::string boatName = Trim(d.Value("b")), port = Trim(d.Value("po"));
  const std::string h = Trim(d.Value("h"));
  auto refuse = [&](const std::string& msg) {
    return Error(eiRegistration, msg, "regboat refused");
  };
  // The limits count bytes, not letters: an accented letter takes two bytes in UTF-8, so a name of
  // 21 such letters already exceeds kMaxName. Lengths are checked first so that no later step
  // works on oversized input.
  if (first.size() > kMaxName || last.size() > kMaxName || boatName.size() > kMaxName ||
      email.size() > kMaxEmail || password.size() > kMaxPassword || port.size() > kMaxName ||
      h.size() > 1024) {
    return refuse("value too long");
  }
  // Take spends an attempt of the address, while HasAttempt merely asks about the name. The name
  // is charged further down, when it proves to be taken, so a refused form field costs it nothing.
  int retry = 0;
  // Before any of the costly work (unsealing, password hashing).
  if (!fAuthAttempts.Take(AddressThrottleKey(address), retry)) return Throttled("regboat", retry);
  // Names already taken count as failures of that name, as wrong passwords do.
  if (!fLoginFailures.HasAttempt(LowerCase(boatName), retry)) return Throttled("regboat", retry);
  if (port.empty() || port.find("..") != std::string::npos) return refuse("choose port");
  if (first.empty()) return refuse("first name empty");
  if (last.empty()) return refuse("last name empty");
  if (email.empty()) return refuse("e-mail empty");
  if (password.empty()) return refuse("password empty");
  if (boatName.empty()) return refuse("boatname empty");
  if (!PersonNameChars(first)) return refuse("first name with invalid chars");
  if (!PersonNameChars(last)) return refuse("last name with invalid chars");
  if (!EmailChars(email)) return refuse("email address invalid");
  if (!BoatNameChars(boatName)) return refuse("boatname with invalid chars");
  // "." or "-" or "0" names no boat anyone can tell apart in a ranking.
  if (std::none_of(boatName.begin(), boatName.end(),
                   [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
    return refuse("boatname needs a letter");
  }
  if (password.size() < 6) return refuse("password must have at least 6 chars");
  // The port must equal a loaded name exactly, case included. The match also supplies the boat's
  // first position below, so an empty port list refuses every registration.
  const auto portIt =
      std::find_if(fPorts.begin(), fPorts.end(), [&](const auto& p) { return p.first == port; });
  if (portIt == fPorts.end()) return refuse("Invalid port selection");
  // The sealed hash proves the fields arrived as the client sent them.
  std::string unsealed;
  try {
    unsealed = Agent().TARVServerDecrypt(h);
  } catch (const ETARVCryptoError&) {
    return Error(eiRegistration, "invalid registration hash", "regboat bad hash");
  }
  // The fields are joined without separators and in this fixed order, which the client must
  // follow. As they are trimmed here, a client that hashed a value with blanks around it is
  // refused.
  const std::string expected =
      MD5Hex(first + last + email + boatName + password + port + fSettings.HostAndPortText());
  if (unsealed != expected) {
    return Error(eiRegistration, "invalid registration hash", "regboat bad hash");
  }

  const TDateTime now = NowUTC();
  TBoatRecord boat;
  boat.fName = boatName;
  boat.fFirstName = first;
  boat.fLastName = last;
  boat.fEmail = email;
  boat.fPort = port;
  // The costly hash comes after every check that can refuse the request. Its iteration count is
  // stored with the boat, so that Login can repeat the calculation even after the setting has
  // changed.
  TPasswordHash ph = HashPassword(password, fConfig.fPasswordIterations);
  boat.fPasswordSalt = ph.fSalt;
  boat.fPasswordHash = ph.fHash;
  boat.fPasswordIterations = ph.fIterations;
  boat.fLat = portIt->second.first;
  boat.fLon = portIt->second.second;
  boat.fCreated = now;
  boat.fPosTime = now;  // the boat is at its port now: later reports are measured from there
  // The store alone decides whether the name is free; asking beforehand would leave a gap in which
  // another registration could take it. The boat's id is read only after this call, as nothing
  // here sets it earlier.
  if (!fStore.AddBoat(boat)) {
    fLoginFailures.Take(LowerCase(boatName), retry);
    return Error(eiAlreadyExists, "boat " + boatName + " already exists", "regboat duplicate");
  }
  // The registration opens a session without a client token (the client logs in next).
  TSessionRecord s;
  s.fBoatId = boat.fId;
  s.fServerToken = RandomAlnum(16);
  // Times count in days, so hours are divided by 24: a session of 12 hours adds 0.5.
  s.fExpires = now + fConfig.fSessionHours / 24.0;
  s.fAddress = address;
  // With its client token empty, this session does not satisfy Enroll, which asks for a login
  // first.
  fStore.OpenSession(s);
  THttpAnswer a;
  a.fBody = JoinAnswerLines({"st=ok", "time=" + AnswerDateTime(now), "lat=" + F(boat.fLat, 6),
                             "lon=" + F(boat.fLon, 6), "token=" + s.fServerToken});
  a.fLog = "registered boat " + boatName + " at " + port;
  return a;
}

// ---- login ----

bool TRegattaService::CurrentRace(const TBoatRecord& boat, TDateTime now, TRaceRecord& race) {
  // A race counts as current until it closes, so also before its start and after the boat has
  // finished; callers test fStart themselves. race is filled only when the result is true, and the
  // moment of closing already counts as closed.
  if (boat.fRaceId == 0) return false;
  auto r = fStore.FindRace(boat.fRaceId);
  if (!r || r->fClose <= now) return false;
  race = *r;
  return true;
}

THttpAnswer TRegattaService::Login(const std::string& q, const std::string& address) {
  TDecodedQuery d;
  if (!DecodeQuery(q, QueryForm::Encoded, kLoginMarkers, 1, d))
    return BadRequest("login malformed");
  const std::string boatName = Trim(d.Value("b")), password = Trim(d.Value("p"));
  const std::string ct = Trim(d.Value("ct"));
  if (boatName.empty()) return Error(eiLogin, "boatname empty", "login refused");
  if (password.empty()) return Error(eiLogin, "password empty", "login refused");
  if (boatName.size() > kMaxName || password.size() > kMaxPassword || ct.size() > 1024) {
    return Error(eiLogin, "value too long", "login refused");
  }
  // Every attempt counts against the address, failures against the boat name; a name with no
  // attempt left is not even checked, so guessing on gains nothing. Unknown names count the same.
  int retry = 0;
  const std::string nameKey = LowerCase(boatName);
  if (!fAuthAttempts.Take(AddressThrottleKey(address), retry)) return Throttled("login", retry);
  if (!fLoginFailures.HasAttempt(nameKey, retry)) return Throttled("login", retry);
  // One answer for an unknown boat and a wrong password: names cannot be probed.
  const std::string wrong = "wrong boat name or password";
  // A name with invalid characters never reaches the store and takes the path of an unknown boat,
  // with the same answer.
  auto boat = BoatNameChars(boatName) ? fStore.FindBoat(boatName) : std::nullopt;
  if (!boat) {
    // Spend the same time as a real check.
    VerifyPassword(password, fDummyHash);
    fLoginFailures.Take(nameKey, retry);
    return Error(eiLogin, wrong, "login failed");
  }
  // The iteration count comes from the boat's record, not from the settings, so passwords hashed
  // under an earlier setting still verify.
  TPasswordHash stored{boat->fPasswordSalt, boat->fPasswordHash, boat->fPasswordIterations};
  if (!VerifyPassword(password, stored)) {
    fLoginFailures.Take(nameKey, retry);
    return Error(eiLogin, wrong, "login failed " + boat->fName);
  }
  // The client token is unsealed only after the password has proved right, so wrong passwords
  // never cost a private key operation.
  const TTARVSecretAgent& agent = Agent();
  std::string clientToken;
  try {
    clientToken = agent.TARVServerDecrypt(ct);
  } catch (const ETARVCryptoError&) {
    return Error(eiLogin, "invalid client token", "login bad ct " + boat->fName);
  }
  // A token of exactly ten digits or capital letters is demanded because it becomes part of the
  // session, and CheckPlay uses it in the digest of each later play request.
  if (clientToken.size() != kClientTokenLength ||
      !std::all_of(clientToken.begin(), clientToken.end(),
                   [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); })) {
    return Error(eiLogin, "invalid client token", "login bad ct " + boat->fName);
  }

  const TDateTime now = NowUTC();
  TSessionRecord s;
  s.fBoatId = boat->fId;
  s.fServerToken = RandomAlnum(16);
  s.fClientToken = clientToken;
  s.fExpires = now + fConfig.fSessionHours / 24.0;
  s.fAddress = address;  // only this address may enrol the boat
  fStore.OpenSession(s);
  // The login transports the boat to its last known position: reports are measured from there.
  fStore.SetPosition(boat->fId, boat->fLat, boat->fLon, now);

  // When no wind is known for the position, both values are sent as -1 rather than left out, so
  // the set of lines stays the same.
  TWindSample w;
  bool haveWind = fWind.WindAt(boat->fLat, boat->fLon, now, w);
  TRaceRecord race;
  bool inRace = CurrentRace(*boat, now, race);
  std::vector<std::string> lines = {
      "st=ok",
      "time=" + AnswerDateTime(now),
      "lat=" + F(boat->fLat, 6),
      "lon=" + F(boat->fLon, 6),
      "ws=" + (haveWind ? F(w.fSpeedKn, 1) : std::string("-1")),
      "wd=" + (haveWind ? F(w.fFromDeg, 0) : std::string("-1")),
      "tstart=" + (inRace ? AnswerDateTime(race.fStart) : std::string()),
      "tclose=" + (inRace ? AnswerDateTime(race.fClose) : std::string()),
      "tok=" + s.fServerToken,
      "ts=" + SignToken(fSettings, agent, s.fServerToken),
      "coins=" + std::to_string(boat->fCoins),
      "race=" + (inRace ? race.fName : std::string()),
  };
  // Signs all the lines gathered so far, so it must be the last one: a line added after it would
  // travel unsigned, and a change above it must come before this call.
  lines.push_back("ss=" + SignWholeAnswer(fSettings, agent, lines));
  return Answer(lines, "login " + boat->fName);
}

// ---- races and venues ----

THttpAnswer TRegattaService::GetRaces(const std::string& q) {
  TPlayRequest play;
  if (auto refused = DecodePlay(q, QueryForm::Plain, kGetRacesMarkers, fSettings.fPlayRequestTag,
                                "getraces", play))
    return *refused;
  // These names refer into play and copy nothing, so they are valid as long as play is.
  auto& [d, boat, session, reportSeq] = play;
  const TDateTime now = NowUTC();
  std::vector<std::string> lines = {"sk:" + LineSignature(session)};
  for (const TVenueDef& v : VenueCatalog()) {
    TWindSample w;
    // A venue without wind data is still listed: the sample is reset so that speed and direction
    // come from a default one and not from a failed lookup.
    if (!fWind.WindAt(v.fStart.fLat, v.fStart.fLon, now, w)) w = TWindSample{};
    lines.push_back("V;" + v.fName + ";" + v.fDescription + ";" + v.fBannerFile + ";" +
                    std::to_string(v.fMarks.size()) + ";0;" + F(v.CourseLength(), 1) + ";" +
                    F(v.fStart.fLat, 5) + ";" + F(v.fStart.fLon, 5) + ";" + F(w.fFromDeg, 0) + ";" +
                    F(w.fSpeedKn, 1));
  }
  for (const TRaceRecord& r : fStore.CurrentRaces(now)) {
    const char* state = now < r.fStart ? "scheduled" : "racing";
    lines.push_back("R;" + r.fName + ";" + r.fVenue + ";" +
                    FormatDateTime("dd/mm/yy hh:nn", r.fStart) + ";" +
                    FormatDateTime("dd/mm/yy hh:nn", r.fClose) + ";" +
                    std::to_string(r.fBoatCount) + ";" + state);
  }
  return Answer(lines, "races for " + boat.fName);
}

// ---- ranking ----

void TRegattaService::DropRanking(int64_t raceId) {
  // Callers drop the ranking after they have changed the store. The other way round, a request in
  // between could cache the old entries again and show them for another second.
  std::lock_guard<std::mutex> lock(fRankingMutex);
  fRankings.erase(raceId);
}

std::vector<TRegattaService::TRanked> TRegattaService::Ranking(const TRaceRecord& race) {
  // A ranking is reused for up to a second. Enrolments and gate crossings drop it at once, but
  // position reports do not, so distances may lag by that much.
  constexpr double kMaxAgeMs = 1000.0;
  const double nowMs = Clock().Milliseconds();
  {
    // The lock covers the lookup and, further down, the storing, but not the work between them, so
    // a slow store read holds up no other race. Two threads may then compute the same ranking, and
    // the later one to store it wins.
    std::lock_guard<std::mutex> lock(fRankingMutex);
    auto it = fRankings.find(race.fId);
    // An entry with a later time than nowMs counts as a miss: another thread may have stored it
    // after this one read the clock, and the age would come out negative.
    if (it != fRankings.end() && nowMs >= it->second.fMilliseconds &&
        nowMs - it->second.fMilliseconds < kMaxAgeMs) {
      return it->second.fRanked;
    }
  }
  const TVenueDef* venue = FindVenue(race.fVenue);
  const int gateCount = venue ? static_cast<int>(venue->fMarks.size()) : 0;
  std::vector<TRanked> out;
  for (TEntryRecord& e : fStore.RaceEntries(race.fId)) {
    TRanked r;
    r.fEntry = e;
    r.fGateCount = gateCount;
    // The marks count from 0 and the gates passed from 1, so the count is itself the index of the
    // next gate: after 2 of 5 gates it is fMarks[2], the third. Boats past the last gate, or at a
    // venue no longer found, keep the default distance.
    if (venue && e.fGatesPassed < gateCount) {
      const TCourseMark& m = venue->fMarks[e.fGatesPassed];
      r.fDistToNextNm = DistanceNm(e.fBoat.fLat, e.fBoat.fLon, m.fLat, m.fLon);
    }
    out.push_back(r);
  }
  // More gates first; then nearer to the next gate; finished boats by finish time.
  std::stable_sort(out.begin(), out.end(), [](const TRanked& a, const TRanked& b) {
    // The rules apply in turn, each only when the one before leaves a tie: 3 gates beat 2 at any
    // distance, and at 3 each a boat 1.5 nm from the next gate stands before one at 2 nm. Boats
    // equal in everything keep the order in which the store gave them.
    if (a.fEntry.fGatesPassed != b.fEntry.fGatesPassed) {
      return a.fEntry.fGatesPassed > b.fEntry.fGatesPassed;
    }
    bool af = a.fEntry.fFinishTime > 0, bf = b.fEntry.fFinishTime > 0;
    if (af && bf) return a.fEntry.fFinishTime < b.fEntry.fFinishTime;
    if (af != bf) return af;
    return a.fDistToNextNm < b.fDistToNextNm;
  });
  std::lock_guard<std::mutex> lock(fRankingMutex);
  // Bounds the memory when many races are asked for. Clearing everything loses nothing, since each
  // ranking is rebuilt on the next request.
  if (fRankings.size() > 1000) fRankings.clear();
  fRankings[race.fId] = TCachedRanking{nowMs, out};
  return out;
}

// Boat line: name; lat; lon (west-positive); speed; course; distance to the next gate (nm);
// gates passed; 0; rank; "T" when finished, else "F"; finish time "dd/mm/yy hh:nn:ss" (empty
// when not finished); gates passed; gate count; distance to the next gate.
std::string TRegattaService::BoatLine(const TRanked& r, int rank) {
  const TBoatRecord& b = r.fEntry.fBoat;
  const bool finished = r.fEntry.fFinishTime > 0;
  // Readers find the fields by their place between the semicolons, so none may be left out or
  // moved. The name cannot shift them, because BoatNameChars admits no semicolon.
  return b.fName + ";" + F(b.fLat, 6) + ";" + F(b.fLon, 6) + ";" + F(b.fSOG, 1) + ";" +
         F(b.fCOG, 0) + ";" + F(r.fDistToNextNm, 2) + ";" + std::to_string(r.fEntry.fGatesPassed) +
         ";0;" + std::to_string(rank) + ";" + (finished ? "T" : "F") + ";" +
         (finished ? FormatDateTime("dd/mm/yy hh:nn:ss", r.fEntry.fFinishTime) : std::string()) +
         ";" + std::to_string(r.fEntry.fGatesPassed) + ";" + std::to_string(r.fGateCount) + ";" +
         F(r.fDistToNextNm, 2);
}

THttpAnswer TRegattaService::GetRanking(const std::string& q) {
  std::string raw = q, name;
  // rfind with position 0 tests for a prefix. Rankings need no session and no digest, so the name
  // is decoded directly instead of through DecodePlay.
  if (raw.rfind("r=", 0) != 0 || !URLDecode(raw.substr(2), QueryForm::Plain, name)) {
    return BadRequest("getranking malformed");
  }
  THttpAnswer a;
  auto race = fStore.FindRaceByName(Trim(name));
  if (!race) {
    a.fLog = "ranking of an unknown race";
    return a;  // an empty body: "ranking empty"
  }
  std::vector<std::string> lines;
  int rank = 0;
  for (const TRanked& r : Ranking(*race)) lines.push_back(BoatLine(r, ++rank));
  a.fBody = JoinAnswerLines(lines);
  a.fLog = "ranking of " + race->fName;
  return a;
}

// ---- enrolment ----

THttpAnswer TRegattaService::Enroll(const std::string& q, const std::string& address) {
  TDecodedQuery d;
  if (!DecodeQuery(q, QueryForm::Encoded, kEnrollMarkers, 1, d))
    return BadRequest("enroll malformed");
  const std::string boatName = Trim(d.Value("b")), venueName = Trim(d.Value("v"));
  // The overlong names are refused before the throttles, so they never become a throttle key.
  if (boatName.size() > kMaxName || venueName.size() > 80 || d.Value("h").size() > 1024) {
    return BadRequest("enroll overlong");
  }
  // Before the unsealing (an RSA private operation): per address and per boat name.
  int retry = 0;
  if (!fEnrolByAddress.Take(AddressThrottleKey(address), retry)) return Throttled("enroll", retry);
  if (!fEnrolByBoat.Take(LowerCase(boatName), retry)) return Throttled("enroll", retry);
  // The test for an empty name is needed here because BoatNameChars lets it pass.
  auto boat =
      BoatNameChars(boatName) && !boatName.empty() ? fStore.FindBoat(boatName) : std::nullopt;
  if (!boat) return Error(eiNotLoggedIn, "unknown boat", "enroll refused");
  const TDateTime now = NowUTC();
  // The request carries no session key, and its hash is made of public values: only the address
  // that logged the boat in may enrol it.
  auto session = fStore.FindSession(boat->fId);
  if (!session || session->fExpires <= now || session->fClientToken.empty() ||
      session->fAddress != address) {
    return Error(eiNotLoggedIn, "login before enrolling", "enroll without session");
  }
  const TTARVSecretAgent& agent = Agent();
  std::string unsealed;
  try {
    unsealed = agent.TARVServerDecrypt(Trim(d.Value("h")));
  } catch (const ETARVCryptoError&) {
    return Error(eiBadRequest, "invalid enrolment hash", "enroll bad hash");
  }
  // The text is rebuilt with the boat name as the request spelt it, not as stored: names match
  // without regard to case, and the client hashed its own spelling.
  if (unsealed != EnrollHashText(venueName, boatName, fSettings)) {
    return Error(eiBadRequest, "invalid enrolment hash", "enroll bad hash");
  }
  const TVenueDef* venue = FindVenue(venueName);
  if (!venue) return Error(eiUnknownVenue, "unknown venue " + venueName, "enroll refused");
  // A boat sailing a race that has started stays in it until it finishes or the race closes.
  TRaceRecord current;
  // Before the start a boat may still move to another race; once it has started, only a finish
  // time above 0 or the closing of the race frees the boat.
  if (CurrentRace(*boat, now, current) && now >= current.fStart) {
    bool finished = false;
    for (const TEntryRecord& e : fStore.RaceEntries(current.fId)) {
      if (e.fBoat.fId == boat->fId) finished = e.fFinishTime > 0;
    }
    if (!finished) {
      return Error(eiBadRequest, "your boat is racing in " + current.fName,
                   "enroll refused: racing");
    }
  }

  TRaceRecord race;
  {
    // Held from the search for an open race until the boat is entered. Without it, two enrolments
    // in this process could each schedule a race, or read the same boat count and be given the
    // same place on the start area.
    std::lock_guard<std::mutex> lock(fRaceMutex);
    // Races start at the next 10-minute boundary: one that starts later was scheduled under a
    // clock set forward, and is not joined (a new one starts at the next boundary instead).
    const double slot = 10.0 / 1440.0;
    auto open = fStore.OpenRaceAt(venue->fName, now);
    // The extra second absorbs rounding. At 12:03 a race starting at 12:10 is joined and one at
    // 12:20 is not; at 12:10 exactly, the one at 12:20 is a full slot away and still counts.
    if (open && open->fStart > now + slot + 1.0 / kSecondsPerDay) open.reset();
    if (open) {
      race = *open;
    } else {
      // A new race at the next 10-minute boundary.
      race.fVenue = venue->fName;
      // Always moves on to a later boundary: 12:03 gives 12:10, and 12:10 exactly gives 12:20. The
      // small addition keeps a time on the boundary, which a double may hold slightly too low,
      // from falling into the slot before.
      race.fStart = (std::floor(now / slot + 1e-9) + 1) * slot;
      race.fClose = race.fStart + fConfig.fRaceMinutes / 1440.0;
      race.fName = RaceName(venue->fName, race.fStart);
      std::vector<TGateRecord> gates;
      // The start of the leg being laid out: first the venue's start, then each mark in turn. A
      // leg on course 300 gives a gate line at 390 % 360 = 30 degrees.
      TCourseMark from = venue->fStart;
      for (size_t i = 0; i < venue->fMarks.size(); ++i) {
        const TCourseMark& m = venue->fMarks[i];
        TGateRecord g;
        // The numbering begins anew in each race, so the same id occurs in many of them; the
        // random token is what tells their gates apart when GateCrossed looks one up.
        g.fGateID = kFirstRaceGateId + static_cast<int32_t>(i);
        g.fToken = RandomAlnum(12);
        g.fKind = gkRace;
        // Counted from 1, so that the gate due next is the number of gates passed plus one, as
        // GateCrossed checks.
        g.fSeq = static_cast<int>(i) + 1;
        g.fLat = m.fLat;
        g.fLon = m.fLon;
        // The gate line stands across the leg that leads to it.
        g.fOrientation =
            static_cast<int>(std::lround(CourseDeg(from.fLat, from.fLon, m.fLat, m.fLon) + 90)) %
            360;
        g.fLineLen = venue->fLineLen;
        g.fName = i + 1 == venue->fMarks.size() ? "Finish" : "Gate " + std::to_string(i + 1);
        g.fCoins = venue->fCoinsPerGate;
        gates.push_back(g);
        from = m;
      }
      if (!fStore.AddRace(race, gates)) {
        // Another server instance on the same store scheduled this race a moment ago: join it.
        open = fStore.OpenRaceAt(venue->fName, now);
        if (!open) return Error(eiServer, "try again", "enroll race clash");
        race = *open;
      }
    }
    // Boats line up on the start area 30 m apart, ten abreast.
    const int index = race.fBoatCount;
    const double dx = ((index % 10) - 4.5) * 30.0, dy = -(index / 10) * 30.0;  // metres
    const double lat = venue->fStart.fLat + dy / kMetresPerDegree;
    const double lon =
        venue->fStart.fLon - dx / (kMetresPerDegree * std::cos(venue->fStart.fLat * M_PI / 180.0));
    fStore.Enroll(boat->fId, race.fId, lat, lon, now);
    // Both races change when a boat moves from one to the other, so the ranking of the race it
    // leaves must go as well.
    DropRanking(race.fId);
    if (boat->fRaceId != 0 && boat->fRaceId != race.fId) DropRanking(boat->fRaceId);
  }
  // Enrolling changed the boat's position and the race's boat count in the store, so both are read
  // again before they are reported.
  boat = fStore.FindBoatById(boat->fId);
  auto stored = fStore.FindRace(race.fId);
  if (stored) race = *stored;

  TWindSample w;
  bool haveWind = fWind.WindAt(boat->fLat, boat->fLon, now, w);
  std::vector<std::string> lines = {
      "st=ok",
      "race=" + race.fName,
      "time=" + AnswerDateTime(now),
      "tlat=" + F(boat->fLat, 6),
      "tlon=" + F(boat->fLon, 6),
      "tstart=" + AnswerDateTime(race.fStart),
      "tclose=" + AnswerDateTime(race.fClose),
      "nboats=" + std::to_string(race.fBoatCount),
      "ws=" + (haveWind ? F(w.fSpeedKn, 1) : std::string("-1")),
      "wd=" + (haveWind ? F(w.fFromDeg, 0) : std::string("-1")),
  };
  int i = 0, rank = 0;
  for (const TRanked& r : Ranking(race)) {
    ++rank;
    // The boat itself is left out, but its rank is counted before the test: in a race of three
    // where it is second, b1 has rank 1 and b2 has rank 3. At most 200 boats are listed.
    if (r.fEntry.fBoat.fId == boat->fId || i >= 200) continue;
    lines.push_back("b" + std::to_string(++i) + "=" + BoatLine(r, rank));
  }
  lines.push_back("ss=" + SignWholeAnswer(fSettings, agent, lines));
  return Answer(lines, "enrolled " + boat->fName + " in " + race.fName);
}

// ---- position reports ----

TRegattaService::TJumpCheck TRegattaService::CheckJump(const TBoatRecord& boat, double lat,
                                                        double lon, TDateTime now) {
  // Compares the distance from the stored position with what the boat can have sailed since.
  // Nothing is changed here; PutPoint hands the result to fSpeedBudgets once the report is
  // accepted.
  TJumpCheck c;
  const double hours = fSpeedBudgets.ElapsedHours(boat, now);
  // The fixed limit applies when there is no polar or when neither end of the leg has known wind.
  // The polar can lower it but never raise it.
  double top = fConfig.fMaxSpeedKn;
  if (fConfig.fPolarLimit) {
    // The wind where the leg starts (when it started) and where it ends (now): the stronger one.
    TWindSample from, to;
    const bool haveFrom = fWind.WindAt(boat.fLat, boat.fLon, boat.fPosTime, from);
    const bool haveTo = fWind.WindAt(lat, lon, now, to);
    if (haveFrom || haveTo) {
      // An end without wind counts as 0 and so leaves the choice to the other end. With 12 kn at
      // the start and 18 kn now, the top speed is taken for 18.
      const double tws = std::max(haveFrom ? from.fSpeedKn : 0.0, haveTo ? to.fSpeedKn : 0.0);
      top = std::min(top, fConfig.fPolarLimit->TopSpeedKn(tws));
    }
  }
  c.fAllowedNm = fSpeedBudgets.AllowedNm(boat, hours, top);
  c.fJumpNm = DistanceNm(boat.fLat, boat.fLon, lat, lon);
  // A jump of exactly the allowed distance still passes.
  c.fTooFast = c.fJumpNm > c.fAllowedNm;
  return c;
}

THttpAnswer TRegattaService::PutPoint(const std::string& q) {
  // A report may carry its number in the session ("&n=", covered by the digest): a number not
  // above the last one is a replay. Reports without one are read as before.
  TDecodedQuery numbered;
  // This first decoding only finds out which of the two forms was sent. The fields used below come
  // from DecodePlay, which decodes again with the matching markers and checks the digest over
  // them.
  const bool hasNumber =
      DecodeQuery(q, QueryForm::Encoded, kPutPointNumberedMarkers, 0, numbered);
  TPlayRequest play;
  if (auto refused = DecodePlay(q, QueryForm::Encoded,
                                hasNumber ? kPutPointNumberedMarkers : kPutPointMarkers,
                                fSettings.fPositionReportTag, "putpt", play))
    return *refused;
  auto& [d, boat, session, reportSeq] = play;
  TPositionReport p;
  int sail = 0;
  long long number = 0;
  // One unreadable or out-of-range field refuses the whole report before anything is stored. A
  // wind speed of -1 is let through, as it is what Login and Enroll send when they have no wind.
  if (!ReadFloat(d.Value("lat"), p.fLat, -90, 90) ||
      !ReadFloat(d.Value("lon"), p.fLon, -360, 360) || !ReadFloat(d.Value("ws"), p.fTWS, -1, 500) ||
      !ReadFloat(d.Value("wd"), p.fTWD, -720, 720) ||
      !ReadFloat(d.Value("wa"), p.fTWA, -720, 720) || !ReadFloat(d.Value("bs"), p.fSOG, -1, 500) ||
      !ReadFloat(d.Value("bc"), p.fCOG, -720, 720) || !TryStrToInt(d.Value("sn"), sail) ||
      sail < 0 || sail > 9 ||
      (hasNumber && (!TryStrToInt64(d.Value("n"), number) || number <= 0))) {
    return Error(eiPosition, "position not readable", "putpt " + boat.fName);
  }
  p.fSequence = number;
  // Numbers must rise but may leave gaps: after 7, another 7 is refused, while 8 and 10 are both
  // accepted. Without a number the field stays 0 and this test is skipped.
  if (hasNumber && p.fSequence <= reportSeq) {
    return Error(eiPosition, "report already received", "putpt " + boat.fName + " replayed");
  }
  // The sign is not flipped here, unlike in ReadBoatPosition: a report gives its longitude
  // west-positive already, as the store keeps it.
  p.fLon = NormalizeLon(p.fLon);
  p.fSailNumber = sail;
  p.fBoatId = boat.fId;
  const TDateTime now = NowUTC();
  p.fTime = now;
  TRaceRecord race;
  const bool inRace = CurrentRace(boat, now, race);
  p.fRaceId = inRace ? race.fId : 0;

  std::vector<std::string> lines = {"st=ok"};
  std::string log = "report " + boat.fName;
  double hlat = 0, hlon = 0;
  TJumpCheck jump;
  // Set only between enrolment and start, so the rule about the start area ends by itself when the
  // race begins.
  const TVenueDef* venue = inRace && now < race.fStart ? FindVenue(race.fVenue) : nullptr;
  bool leftStart = false;
  // A boat with no earlier position time has nothing to be measured from, so its report is
  // accepted without the speed, start area and land checks.
  if (boat.fPosTime > 0) {
    jump = CheckJump(boat, p.fLat, p.fLon, now);
    leftStart = venue && DistanceNm(venue->fStart.fLat, venue->fStart.fLon, p.fLat, p.fLon) >
                             fConfig.fStartAreaNm;
    if (jump.fTooFast || leftStart) {
      // Both refusals share this status, and leftStart later picks the message. When both apply,
      // the log names the speed and the client is told about the start area.
      p.fStatus = rsTooFast;
      hlat = boat.fLat;
      hlon = boat.fLon;
      log += jump.fTooFast ? " refused: too fast" : " refused: left the start area";
    } else if (fLand) {
      TLandVerdict v = fLand->CheckLeg(boat.fLat, boat.fLon, p.fLat, p.fLon);
      // Only a definite hit stops the boat; a verdict that is not known lets the leg pass, as does
      // a service without a land checker.
      if (v.fKnown && v.fHitLand) {
        p.fStatus = rsOnLand;
        hlat = v.fLatStop;
        hlon = v.fLonStop;
        if (hlat == 0 || hlon == 0) hlat = boat.fLat, hlon = boat.fLon;
        log += " hit land";
      }
    }
  }
  // Refused reports are stored too, with their status, so whoever reads them back must look at it,
  // as GateCrossed does.
  fStore.AddReport(p);
  // The budget moves on with accepted reports alone. The test of the position time is needed
  // because jump was filled only in that case.
  if (p.fStatus == rsAccepted && boat.fPosTime > 0) {
    fSpeedBudgets.Accepted(boat, jump.fAllowedNm, jump.fJumpNm, p.fLat, p.fLon, p.fTime);
  }
  if (p.fStatus == rsTooFast && leftStart) {
    lines.push_back("msg=position refused: stay in the start area until the start");
  } else if (p.fStatus == rsTooFast) {
    lines.push_back("msg=position refused: faster than any boat can sail");
  } else if (p.fStatus == rsOnLand) {
    lines.push_back("msg=your boat hit land");
  }
  // The client sees "1" for every refusal, not just for land. hlat and hlon then give the place
  // the boat is held at: its stored position, or where the leg met land.
  lines.push_back("hitland=" + std::string(p.fStatus == rsAccepted ? "0" : "1"));
  lines.push_back("hlat=" + (p.fStatus == rsAccepted ? std::string() : F(hlat, 6)));
  lines.push_back("hlon=" + (p.fStatus == rsAccepted ? std::string() : F(hlon, 6)));
  // Stays 0 when the boat is in no race; ranks begin at 1.
  int clas = 0;
  std::vector<std::string> competitors;
  if (inRace) {
    int rank = 0;
    for (const TRanked& r : Ranking(race)) {
      ++rank;
      if (r.fEntry.fBoat.fId == boat.fId) {
        clas = rank;
      } else if (competitors.size() < 200) {
        competitors.push_back("b" + std::to_string(competitors.size() + 1) + "=" +
                              BoatLine(r, rank));
      }
    }
  }
  lines.push_back("clas=" + std::to_string(clas));
  lines.insert(lines.end(), competitors.begin(), competitors.end());
  // The signature covers the lines run together without line breaks, in the order they are sent,
  // so a line may neither be moved nor added after this point.
  std::string rest;
  for (const std::string& l : lines) rest += l;
  lines.push_back("sk=" +
                  fSignatures.Sign(Agent(), SignedPositionReportText(fSettings, session, rest)));
  return Answer(lines, log);
}

// ---- gates ----

std::vector<TGateRecord> TRegattaService::EnsureCoinGates(const TBoatRecord& boat,
                                                          TDateTime now) {
  // Around where the server knows the boat is, never where the request says: a boat finds coins
  // only where it sails, a few per area and a few of its own at a time.
  const double lat = boat.fLat, lon = boat.fLon;
  const double halfBox = 10.0 / 60.0;  // 10 nm
  // Counting the gates and adding new ones must be one step, or two requests in this process could
  // both see room and together exceed the limits.
  std::lock_guard<std::mutex> lock(fCoinMutex);
  std::vector<TGateRecord> near = fStore.CoinGatesNear(lat, lon, halfBox, now);
  // The smaller of two allowances decides. If the limits were 6 per area and 5 per boat, with 4
  // gates near and 4 owned, then min(2, 1) allows one more. A result of 0 or below adds nothing.
  const int wanted = std::min(fConfig.fCoinGatesNear - static_cast<int>(near.size()),
                              fConfig.fCoinGatesPerBoat - fStore.CountCoinGatesOf(boat.fId, now));
  if (wanted <= 0) return near;
  std::random_device rd;
  std::mt19937 rng(rd());
  std::uniform_real_distribution<double> distNm(1.0, 4.0), course(0.0, 360.0);
  std::uniform_int_distribution<int> coins(1, 5);
  std::vector<TGateRecord> add;
  // The number of tries is bounded, since a boat shut in by land might never find a place; fewer
  // gates than wanted may then be added, or none.
  for (int tries = 0; tries < 12 && static_cast<int>(add.size()) < wanted; ++tries) {
    double glat, glon;
    GreatCircleDestination(lat, lon, distNm(rng), course(rng), glat, glon);
    if (std::fabs(glat) > 85) continue;
    if (fLand) {
      // Coins lie in open water that the boat can reach.
      TLandVerdict v = fLand->CheckLeg(lat, lon, glat, glon);
      if (v.fKnown && v.fHitLand) continue;
    }
    TGateRecord g;
    g.fToken = RandomAlnum(12);
    g.fLat = glat;
    g.fLon = glon;
    // Lies outside the 0 to 359 that race gates carry, so it cannot be taken for the direction of
    // a gate line.
    g.fOrientation = -1;
    g.fLineLen = 150;
    g.fName = "Coins";
    g.fCoins = coins(rng);
    g.fExpires = now + fConfig.fCoinGateHours / 24.0;
    g.fOwner = boat.fId;
    add.push_back(g);
  }
  // When every coin gate id is taken, no new coins until some expire.
  if (!add.empty() && fStore.AddCoinGates(add, now, AssignCoinGateIds)) {
    // The new gates join the answer only once the store has taken them. Their ids are not set in
    // the loop above but left to AssignCoinGateIds.
    near.insert(near.end(), add.begin(), add.end());
  }
  return near;
}

THttpAnswer TRegattaService::GetGates(const std::string& q) {
  TPlayRequest play;
  if (auto refused = DecodePlay(q, QueryForm::Plain, kGetGatesMarkers, fSettings.fPlayRequestTag,
                                "getgates", play))
    return *refused;
  auto& [d, boat, session, reportSeq] = play;
  double lat, lon;
  // The position must be readable, but the gates are chosen from the stored one, so a false
  // position gains nothing.
  if (!ReadBoatPosition(d, lat, lon)) return BadRequest("getgates position");
  int retry = 0;
  // Taken after the digest has matched, so nobody without the boat's session can use up its
  // allowance. The name is lowered so that every spelling shares one count.
  if (!fGateLists.Take(LowerCase(boat.fName), retry)) return Throttled("getgates", retry);
  const TDateTime now = NowUTC();
  std::vector<std::string> lines = {"sk:" + LineSignature(session)};
  auto gateLine = [](const TGateRecord& g) {
    return F(g.fLat, 6) + ";" + F(g.fLon, 6) + ";" + std::to_string(g.fGateID) + ";" + g.fToken +
           ";" + std::to_string(static_cast<int>(g.fKind)) + ";" + g.fName + ";" +
           std::to_string(g.fOrientation) + ";" + std::to_string(g.fLineLen);
  };
  TRaceRecord race;
  // Race gates are listed from enrolment on, before the start as well, although GateCrossed
  // refuses them until then.
  if (CurrentRace(boat, now, race)) {
    for (const TGateRecord& g : fStore.RaceGates(race.fId)) lines.push_back(gateLine(g));
  }
  for (const TGateRecord& g : EnsureCoinGates(boat, now)) lines.push_back(gateLine(g));
  return Answer(lines, "gates for " + boat.fName + ": " + std::to_string(lines.size() - 1));
}

THttpAnswer TRegattaService::GateCrossed(const std::string& q) {
  TPlayRequest play;
  if (auto refused = DecodePlay(q, QueryForm::Plain, kGateCrossedMarkers, fSettings.fPlayRequestTag,
                                "gx", play))
    return *refused;
  auto& [d, boat, session, reportSeq] = play;
  int gateId = 0;
  const std::string token = d.Value("gt");
  if (!TryStrToInt(d.Value("gi"), gateId) || token.empty() || token.size() > 64) {
    return BadRequest("gx gate");
  }
  const TDateTime now = NowUTC();
  const TTARVSecretAgent& agent = Agent();
  const std::string skLine = "sk:" + LineSignature(session);
  // Messages go before the signature line: the client logs unverified lines as they are.
  // clang before 16 cannot capture a structured binding in a lambda: the name is captured by value.
  auto message = [&, boatName = boat.fName](const std::string& text, const std::string& log) {
    THttpAnswer a;
    a.fBody = JoinAnswerLines({text, skLine});
    a.fLog = "gx " + boatName + " " + log;
    return a;
  };
  // Id and token must both match, so knowing an id is not enough. Coin gates also end at their
  // expiry, while race gates are limited by their race below.
  auto gate = fStore.FindGate(gateId, token);
  if (!gate || (gate->fKind == gkCoin && gate->fExpires <= now)) {
    return message("unknown gate", "unknown gate");
  }
  bool lastRaceGate = false;
  if (gate->fKind == gkRace) {
    TRaceRecord race;
    if (boat.fRaceId != gate->fRaceId) return message("not your race", "foreign race gate");
    if (!CurrentRace(boat, now, race)) return message("race closed", "closed race gate");
    if (now < race.fStart) return message("race not started", "early race gate");
    // Read from the store and not through Ranking, whose cached count could be up to a second old.
    int passed = 0;
    for (const TEntryRecord& e : fStore.RaceEntries(race.fId)) {
      if (e.fBoat.fId == boat.fId) passed = e.fGatesPassed;
    }
    // With 2 gates passed, gate 2 is a repeat, gate 3 is accepted and gate 4 is out of sequence.
    if (gate->fSeq <= passed) return message("gate already crossed", "repeat");
    if (gate->fSeq != passed + 1) return message("gate out of sequence", "out of sequence");
    // The count of the stored gates decides which one is the finish, and GateCrossing receives the
    // result with the crossing.
    lastRaceGate = gate->fSeq == static_cast<int>(fStore.RaceGates(race.fId).size());
  }
  // The boat's reported track of the last hour must pass near the gate: its accepted reports,
  // and the legs between them. A boat that reported nothing there is paid nothing.
  bool near = false;
  std::vector<std::pair<double, double>> pts;
  // Leaving out refused reports joins the accepted ones on either side into a single leg. The legs
  // make sense only if the store returns the reports in order of time.
  for (const TPositionReport& p : fStore.ReportsSince(boat.fId, now - 1.0 / 24.0)) {
    if (p.fStatus == rsAccepted) pts.push_back({p.fLat, p.fLon});
  }
  for (size_t i = 0; i < pts.size() && !near; ++i) {
    const auto& a = pts[i];
    // The last report is paired with itself, which makes a segment of zero length, so even a
    // single report near the gate counts.
    const auto& b = i + 1 < pts.size() ? pts[i + 1] : pts[i];
    near = SegmentDistanceNm(gate->fLat, gate->fLon, a.first, a.second, b.first, b.second) <=
           fConfig.fGateReachNm;
  }
  if (!near) return message("gate too far from your track", "too far");
  int64_t total = 0;
  // The store has the last word on whether this boat already crossed the gate. Coin gates have no
  // earlier test for a repeat, and two requests for one race gate may both get this far.
  const bool paid = fStore.CrossGate(GateCrossing(boat.fId, *gate, lastRaceGate, now), total);
  if (gate->fKind == gkRace) DropRanking(gate->fRaceId);
  if (!paid) {
    return message("gate already crossed", "repeat");
  }
  // The text the signature covers: for a boat named Kiwi, gate 12 and 3 coins it is
  // "coin:Kiwi:12:3". Naming the boat and the gate keeps the signature from standing for any other
  // payment.
  const std::string coinText = "coin:" + boat.fName + ":" + std::to_string(gate->fGateID) + ":" +
                               std::to_string(gate->fCoins);
  THttpAnswer a;
  a.fBody = JoinAnswerLines(
      {skLine, "coin;" + std::to_string(gate->fGateID) + ";" + std::to_string(gate->fCoins) + ";" +
                   std::to_string(total) + ";" + agent.TARVServerSign(coinText)});
  a.fLog = "gx " + boat.fName + " gate " + std::to_string(gate->fGateID) + " paid " +
           std::to_string(gate->fCoins);
  return a;
}

// ---- winds ----

THttpAnswer TRegattaService::GetWinds(const std::string& q) {
  TPlayRequest play;
  if (auto refused = DecodePlay(q, QueryForm::Plain, kGetWindsMarkers, fSettings.fPlayRequestTag,
                                "getwinds", play))
    return *refused;
  auto& [d, boat, session, reportSeq] = play;
  double lat, lon, sog, cap;
  // Speed and heading must be readable although the forecast uses the position alone. Any position
  // may be asked for, not just the boat's own.
  if (!ReadBoatPosition(d, lat, lon) || !ReadFloat(d.Value("bs"), sog, -1, 500) ||
      !ReadFloat(d.Value("cap"), cap, -720, 720)) {
    return BadRequest("getwinds position");
  }
  const TDateTime now = NowUTC();
  std::vector<std::string> lines = {"sk:" + LineSignature(session)};
  // The forecast at the boat's position: now, in half an hour, in one, two and three hours.
  const double offsetsHours[5] = {0.0, 0.5, 1.0, 2.0, 3.0};
  // The client gets all five lines or an error: if a single time has no wind, the lines already
  // made are thrown away.
  for (int i = 0; i < 5; ++i) {
    TWindSample w;
    if (!fWind.WindAt(lat, lon, now + offsetsHours[i] / 24.0, w)) {
      return Error(eiServer, "no wind available here", "getwinds none");
    }
    // Rounding can reach a full circle, which the remainder brings back: 359.7 rounds to 360 and
    // is sent as 0.
    lines.push_back(std::to_string(i) + ";" + F(w.fSpeedKn, 1) + ";" +
                    std::to_string(static_cast<int>(std::lround(w.fFromDeg)) % 360));
  }
  return Answer(lines, "winds for " + boat.fName);
}

THttpAnswer TRegattaService::WindGrid(const std::string& q, const std::string& address) {
  // No session is asked for, so the address is the only thing to count by, and it is charged
  // before the query is even decoded.
  int retry = 0;
  if (!fWindGrids.Take(AddressThrottleKey(address), retry)) {
    THttpAnswer a;
    // Uses the HTTP status and plain text instead of the "st=error" lines that Throttled gives.
    a.fStatus = 429;
    a.fRetryAfterSeconds = std::max(1, retry);
    a.fBody = "too many wind grids, try again in " + std::to_string(retry) + " s\r\n";
    a.fLog = "wind grid throttled";
    return a;
  }
  TDecodedQuery d;
  double lat, lonEast;
  if (!DecodeQuery(q, QueryForm::Plain, {"lat=", "&lon="}, -1, d) ||
      !ReadFloat(d.Value("lat"), lat, -90, 90) || !ReadFloat(d.Value("lon"), lonEast, -360, 360)) {
    return BadRequest("windgrid position");
  }
  // The east-positive request is turned west-positive, as in ReadBoatPosition, before the grid is
  // built around it.
  auto cube = BuildWindGridCube(fWind, lat, NormalizeLon(-lonEast), NowUTC());
  THttpAnswer a;
  a.fContentType = "application/zlib";
  // The body is binary from here on, so its length must be taken from the string's size and not
  // from a terminating zero.
  a.fBody = ZlibCompress(WindCubeText(*cube));
  a.fLog = "wind grid " + std::to_string(cube->getNodeCount()) + " nodes, " +
           std::to_string(a.fBody.size()) + " bytes";
  return a;
}
