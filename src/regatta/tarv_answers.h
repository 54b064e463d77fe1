#pragma once
// Readers and checks of the server's answers. The regatta window runs every answer through these
// functions; the server uses the Sign* functions to produce what they accept, and the fuzz
// targets feed them arbitrary text. No reader throws on bad input: lines that do not read are
// dropped, checks that fail return false.

#include <string>
#include <vector>

#include "regatta/gate.h"
#include "regatta/regatta.h"
#include "regatta/regatta_venue.h"
#include "util/date_time.h"

struct TRegattaSettings;
struct TTARVSession;
class TTARVSecretAgent;
class TWindCalculator;

// An answer split into lines at LF (a CR before it is dropped).
std::vector<std::string> SplitAnswerLines(const std::string& text);

// The name=value answer of the ".txt" requests. Names are compared without regard to case; the
// first line with a name wins; a missing name reads as empty. A line without "=" has no name.
class TNameValueAnswer {
 public:
  TNameValueAnswer() = default;
  explicit TNameValueAnswer(const std::string& text);
  const std::vector<std::string>& Lines() const { return fLines; }
  std::string Value(const std::string& name) const;
  bool HasName(const std::string& name) const;
  // The value read as a number / integer, fallback when missing or not a number.
  double FloatValue(const std::string& name, double fallback) const;
  int IntValue(const std::string& name, int fallback) const;
  // "st" is "ok".
  bool IsOk() const;

 private:
  std::vector<std::string> fLines;
};

// Race times of the login and enrolment answers: "yyyy-mm-dd hh:nn:ss" (UTC), 0 when unreadable.
TDateTime ReadAnswerDateTime(const std::string& text);

// ---- The four answer checks (client side) ----

// Login: "ts" is the signature of signature prefix + tok + signature suffix.
bool CheckTokenSignature(const TRegattaSettings& settings, const std::string& tok,
                         const std::string& ts);
// Login and enrolment: the answer lines as received; after StripSignatureLine each is followed by
// CR LF, and the text, wrapped
// in the signature prefix and suffix, must be signed by "ss".
bool CheckWholeAnswer(const TRegattaSettings& settings, const std::vector<std::string>& lines,
                      const std::string& ss);
// "sk:" lines: the signature of signature prefix + line prefix + srvToken + line suffix +
// signature suffix.
bool CheckLineSignature(const TRegattaSettings& settings, const std::string& srvToken,
                        const std::string& signature);

enum class TPutPointVerdict { ok, noKey, badKey };
// Position-report answer: takes the "sk" line out and checks the rest (CR and LF removed) with
// answer-check tag + srvToken + clientToken + rest + digest suffix + host-and-port.
TPutPointVerdict CheckPositionReportAnswer(const TRegattaSettings& settings,
                                           const TTARVSession& session,
                                           const std::string& answerText);

// ---- The server's side of the same checks ----
std::string SignToken(const TRegattaSettings& settings, const TTARVSecretAgent& server,
                      const std::string& tok);
// Signs exactly these lines, each followed by CR LF (nothing is stripped: the client's
// StripSignatureLine removes only the "ss=" line and blank lines after it); the server appends
// "ss=" + the result as the last line.
std::string SignWholeAnswer(const TRegattaSettings& settings, const TTARVSecretAgent& server,
                            const std::vector<std::string>& lines);
// The text after "sk:" on the first line of a ".cgi" answer.
std::string SignLine(const TRegattaSettings& settings, const TTARVSecretAgent& server,
                     const std::string& srvToken);
// The "sk" value of a position-report answer whose other lines are answerWithoutSk.
std::string SignPositionReportAnswer(const TRegattaSettings& settings,
                                     const TTARVSecretAgent& server, const TTARVSession& session,
                                     const std::string& answerWithoutSk);
// The exact texts the two functions above sign, for a server that keeps their signatures: the
// "sk:" text is the same for a whole session, the position-report text for every report whose
// answer lines did not change.
std::string SignedLineText(const TRegattaSettings& settings, const std::string& srvToken);
std::string SignedPositionReportText(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& answerWithoutSk);
// The digest a play request must carry (RequestDigest of the digest query with the given tag).
bool CheckRequestDigest(const TRegattaSettings& settings, const std::string& tag,
                        const TTARVSession& session, const std::string& digestQuery,
                        const std::string& sk);

// ---- Signed ".cgi" answers: the "sk:" verdict rule ----

struct TVerifiedLine {
  int fLineIndex = 0;  // 0-based index in the answer, empty lines counted
  std::string fText;   // trimmed
};
struct TSignedAnswer {
  std::vector<TVerifiedLine> fVerified;  // lines read while the verdict was true
  std::vector<std::string> fUnverified;  // non-empty, non-signature lines while it was false
};
// Lines trimmed, empty ones skipped. A line starting with "sk:" (any case) sets the verdict to the
// line-signature check of its rest when the rest is non-empty and srvToken is non-empty; it leaves
// the verdict unchanged otherwise. The verdict starts false. maxLines >= 0 reads only the lines
// 0..maxLines-1.
TSignedAnswer ReadSignedAnswer(const TRegattaSettings& settings, const std::string& srvToken,
                               const std::string& answerText, int maxLines = -1);

// ---- Line readers ----

// Boat line of competitors and rankings: ";"-separated, at least 8 fields; the finish fields
// (7 to 12) are read when there are more than 12, field 13 when more than 13.
struct TBoatLine {
  std::string fName;
  double fLat = 0, fLon = 0;  // degrees, longitude west-positive
  double fSpeed = 0;          // knots
  double fCourse = 0;         // degrees
  double f5 = 0, f6 = 0, f7 = 0;
  int f8 = 0;
  std::string fFinished;    // "T" = finished
  std::string fFinishTime;  // "dd/mm/yy hh:nn:ss"
  int f11 = 0, f12 = 0;
  double f13 = 0;
};
bool ReadBoatLine(const std::string& line, TBoatLine& out);
// The competitors "b1" .. "b200" of a position-report or enrolment answer, up to the first one
// that is missing, empty or does not read.
std::vector<TBoatLine> ReadCompetitors(const TNameValueAnswer& answer);

// "V" venue line (more than 10 fields) and "R" race line (more than 6 fields); false when the
// line is not of that kind or a field does not convert. A venue must also make sense: latitude
// -90..90, longitude -180..180, course length 0..kMaxVenueLength nm, wind direction -360..720,
// wind speed 0..kMaxVenueWindSpeed kn, 0..kMaxVenueGates gates; a venue that does not is dropped.
inline constexpr double kMaxVenueLength = 25000;
inline constexpr double kMaxVenueWindSpeed = 300;
inline constexpr int32_t kMaxVenueGates = 10000;
bool VenueMakesSense(const TRegattaVenue& v);
bool ReadVenueLine(const std::string& line, TRegattaVenue& out);
bool ReadRaceLine(const std::string& line, TRegatta& out);
// The races answer: verified "V" and "R" lines in answer order.
void ReadRacesAnswer(const TRegattaSettings& settings, const std::string& srvToken,
                     const std::string& answerText, std::vector<TRegattaVenue>& venues,
                     std::vector<TRegatta>& races);

// Gate lines (more than 4 fields): lat, lon, id, token, type [, name, orientation, line length].
// Race gates (id >= 10000) are numbered 1, 2, 3... in answer order in fGateSeq, others get 0.
// SetCenter is not called (the main window's AddGate places the buoys).
std::vector<TGate> ReadGatesAnswer(const TRegattaSettings& settings, const std::string& srvToken,
                                   const std::string& answerText);
bool ReadGateLine(const std::string& line, TGate& out);

// Coin lines of the gate-crossed answer (more than 3 fields): field 2 the face value, field 3 an
// integer, field 4 the coin signature (empty when missing).
struct TCoinLine {
  int fFaceValue = 0;
  int fField3 = 0;
  std::string fSignature;
};
bool ReadCoinLine(const std::string& line, TCoinLine& out);
struct TGateCrossedAnswer {
  std::vector<TCoinLine> fCoins;
  std::vector<std::string> fMessages;  // unverified lines, to be logged as they are
};
TGateCrossedAnswer ReadGateCrossedAnswer(const TRegattaSettings& settings,
                                         const std::string& srvToken,
                                         const std::string& answerText);

// Wind sample line: index (integer), speed (knots), direction (integer degrees).
bool ReadWindSampleLine(const std::string& line, int& index, double& speed, int& direction);
// The winds answer into the wind store: Reset, then samples 0..4 from lines 1..5 at t0 + 0, 30 min,
// 1 h, 2 h, 3 h. True ("winds ok!") when all five were read; the store is then stamped t0.
// Otherwise false ("wind download error!") and the store holds no wind.
bool ReadWindsAnswer(const TRegattaSettings& settings, const std::string& srvToken,
                     const std::string& answerText, TDateTime t0, TWindCalculator& winds);

// The ranking list items ("1- name Finished 12:00:00 L", "2- other Finished  + 00:05:00"):
// one per readable line, lines counted from 1 including empty and unreadable ones. utcToLocal is
// added to the UTC finish time of the first line to show it in local time.
std::vector<std::string> ReadRankingAnswer(const std::string& answerText, double utcToLocalDays);

// Venue list detail and venue description texts.
std::string VenueDetailText(const TRegattaVenue& v);
std::string VenueDescriptionText(const TRegattaVenue& v);
