/*
 * Checks and signs the regatta server's answers and turns their lines into boats, venues, races,
 * gates, coins and winds. An answer is split into lines, ReadSignedAnswer sorts these by the
 * outcome of the "sk:" line above them, and the readers for races, gates, crossed gates and winds
 * pass the verified ones to a parser for one line. Competitors and rankings are parsed without a
 * signature check. The Check and Sign functions come in pairs that build their text through the
 * same helpers; changing a text on one side only makes every check of that kind fail.
 */
#include "regatta/tarv_answers.h"

#include <openssl/crypto.h>

#include <cmath>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"
#include "regatta/wind_calculator.h"
#include "util/number_format.h"
#include "util/str_token.h"
#include "util/text_forms.h"

namespace {

// The signature check with the prefix and suffix of the data text. A key that does not parse
// makes every check fail.
bool Verify(const TRegattaSettings& settings, const std::string& aText,
            const std::string& signature) {
  // An empty signature is refused before any key is parsed, so an answer with a blank signature
  // field simply counts as not verified.
  if (signature.empty()) return false;
  try {
    // The agent is built anew from the settings on each call; an exception from a bad key or from
    // the check itself becomes false, so callers need no handler.
    const TTARVSecretAgent agent =
        TTARVSecretAgent::CreateClient(settings.fPublicExponent, settings.fModulus);
    return agent.TARVlientVerifySignature(
        settings.fSignaturePrefix + aText + settings.fSignatureSuffix, signature);
  } catch (const std::exception&) {
    return false;
  }
}

// Counterpart of Verify: both wrap the text in the same prefix and suffix, so callers pass the
// bare text.
std::string Sign(const TRegattaSettings& settings, const TTARVSecretAgent& server,
                 const std::string& aText) {
  return server.TARVServerSign(settings.fSignaturePrefix + aText + settings.fSignatureSuffix);
}

// The last line gets its CR LF too: "a" and "b" give "a\r\nb\r\n". Signer and checker must agree
// on this to the byte.
std::string JoinCRLF(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

std::string LineSignatureText(const TRegattaSettings& settings, const std::string& srvToken) {
  return settings.fLineSignaturePrefix + srvToken + settings.fLineSignatureSuffix;
}

// Line breaks are dropped, so the signer may pass the answer with its breaks while the checker
// passes lines already run together; both get the same text. The order of the parts is fixed by
// the signature.
std::string PositionCheckText(const TRegattaSettings& settings, const TTARVSession& session,
                              const std::string& rest) {
  std::string runTogether;
  for (char c : rest)
    if (c != '\r' && c != '\n') runTogether.push_back(c);
  return settings.fAnswerCheckTag + session.fSrvToken + session.fClientToken + runTogether +
         settings.fDigestSuffix + settings.HostAndPortText();
}

// Name of a name=value line ("" when the line has no "=").
bool LineName(const std::string& line, std::string& name) {
  const size_t eq = line.find('=');
  // Without "=" the name keeps its earlier value, so callers must test the result before using it.
  if (eq == std::string::npos) return false;
  name = line.substr(0, eq);
  return true;
}

// In the default rounding mode ties go to the even number: 22.5 gives 22 and 23.5 gives 24.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string WindPart(const TRegattaVenue& v) {
  // Written as a negation so that a NaN speed, like zero or a negative one, yields no wind text.
  if (!(v.fWindSpeed > 0)) return "";
  return " wind:" + FormatTrimmed(v.fWindSpeed, 3, 0) + " kn from " +
         CompassPointName(RoundHalfEven(v.fWindDir));
}

}  // namespace

// Blank lines inside the text are kept, because callers rely on line positions: "a\r\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> SplitAnswerLines(const std::string& text) {
  // As a text list reads a text: LF, CR LF and a lone CR end a line; a break at the very end
  // does not start another line.
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      // Skips the LF of a CR LF pair, which would otherwise add an empty line after each real one.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// ---- name=value ----

TNameValueAnswer::TNameValueAnswer(const std::string& text) : fLines(SplitAnswerLines(text)) {}

// The first matching line wins, and its value is everything after the first "=", untrimmed:
// "a=b=c" gives "b=c". A missing name and an empty value both give ""; HasName tells them apart.
std::string TNameValueAnswer::Value(const std::string& name) const {
  std::string n;
  for (const std::string& line : fLines)
    if (LineName(line, n) && SameText(n, name)) return line.substr(n.size() + 1);
  return "";
}

bool TNameValueAnswer::HasName(const std::string& name) const {
  std::string n;
  for (const std::string& line : fLines)
    if (LineName(line, n) && SameText(n, name)) return true;
  return false;
}

double TNameValueAnswer::FloatValue(const std::string& name, double fallback) const {
  return StrToFloatDef(Value(name), fallback);
}

int TNameValueAnswer::IntValue(const std::string& name, int fallback) const {
  return StrToIntDef(Value(name), fallback);
}

bool TNameValueAnswer::IsOk() const { return Trim(Value("st")) == "ok"; }

// Returns 0 for a text that does not parse, so callers must treat 0 as no time given.
TDateTime ReadAnswerDateTime(const std::string& text) {
  TDateTime t = 0;
  return TryParseDateTime(text, "yyyy-mm-dd hh:nn:ss", t) ? t : 0;
}

// ---- checks ----

bool CheckTokenSignature(const TRegattaSettings& settings, const std::string& tok,
                         const std::string& ts) {
  return Verify(settings, tok, ts);
}

// Takes the answer with its signature line still in it and strips that line from a copy.
// SignWholeAnswer does no stripping, so it must be given the lines before the signature is added.
bool CheckWholeAnswer(const TRegattaSettings& settings, const std::vector<std::string>& lines,
                      const std::string& ss) {
  std::vector<std::string> signedLines = lines;
  StripSignatureLine(signedLines);
  return Verify(settings, JoinCRLF(signedLines), ss);
}

bool CheckLineSignature(const TRegattaSettings& settings, const std::string& srvToken,
                        const std::string& signature) {
  return Verify(settings, LineSignatureText(settings, srvToken), Trim(signature));
}

// Takes the first "sk" line out, wherever it stands, and runs the remaining lines together for
// PositionCheckText. No such line gives noKey; an "sk" line with an empty value gives badKey,
// since Verify refuses an empty signature. A second "sk" line stays part of the checked text.
TPutPointVerdict CheckPositionReportAnswer(const TRegattaSettings& settings,
                                           const TTARVSession& session,
                                           const std::string& answerText) {
  std::vector<std::string> lines = SplitAnswerLines(answerText);
  std::string name, sk;
  bool found = false;
  std::string rest;
  for (const std::string& line : lines) {
    if (!found && LineName(line, name) && SameText(name, "sk")) {
      sk = line.substr(name.size() + 1);
      found = true;
      continue;
    }
    rest += line;
  }
  if (!found) return TPutPointVerdict::noKey;
  return Verify(settings, PositionCheckText(settings, session, rest), Trim(sk))
             ? TPutPointVerdict::ok
             : TPutPointVerdict::badKey;
}

std::string SignToken(const TRegattaSettings& settings, const TTARVSecretAgent& server,
                      const std::string& tok) {
  return Sign(settings, server, tok);
}

std::string SignWholeAnswer(const TRegattaSettings& settings, const TTARVSecretAgent& server,
                            const std::vector<std::string>& lines) {
  return Sign(settings, server, JoinCRLF(lines));
}

std::string SignLine(const TRegattaSettings& settings, const TTARVSecretAgent& server,
                     const std::string& srvToken) {
  // Calls the agent directly instead of Sign, because SignedLineText already holds the outer
  // prefix and suffix; going through Sign would add them twice.
  return server.TARVServerSign(SignedLineText(settings, srvToken));
}

std::string SignPositionReportAnswer(const TRegattaSettings& settings,
                                     const TTARVSecretAgent& server, const TTARVSession& session,
                                     const std::string& answerWithoutSk) {
  return server.TARVServerSign(SignedPositionReportText(settings, session, answerWithoutSk));
}

// Must equal the text that Verify builds for CheckLineSignature: signature prefix, line prefix,
// token, line suffix, signature suffix.
std::string SignedLineText(const TRegattaSettings& settings, const std::string& srvToken) {
  return settings.fSignaturePrefix + LineSignatureText(settings, srvToken) +
         settings.fSignatureSuffix;
}

// The same layout as Verify produces for CheckPositionReportAnswer. The answer must come without
// its "sk" line, as the checker removes that line before comparing.
std::string SignedPositionReportText(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& answerWithoutSk) {
  return settings.fSignaturePrefix + PositionCheckText(settings, session, answerWithoutSk) +
         settings.fSignatureSuffix;
}

// Recomputes the digest from the session's tokens and the query text, and compares it with the one
// sent.
bool CheckRequestDigest(const TRegattaSettings& settings, const std::string& tag,
                        const TTARVSession& session, const std::string& digestQuery,
                        const std::string& sk) {
  const std::string expected =
      RequestDigest(settings, tag, session.fSrvToken, session.fClientToken, digestQuery);
  // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides; its running time does not depend on where they differ.
  return sk.size() == expected.size() &&
         CRYPTO_memcmp(sk.data(), expected.data(), expected.size()) == 0;
}

// ---- signed answers ----

TSignedAnswer ReadSignedAnswer(const TRegattaSettings& settings, const std::string& srvToken,
                               const std::string& answerText, int maxLines) {
  TSignedAnswer out;
  const std::vector<std::string> lines = SplitAnswerLines(answerText);
  // The verdict starts as false and holds for the lines below an "sk:" line until the next one
  // changes it, so lines above the first "sk:" line land in fUnverified.
  bool verdict = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A negative maxLines means no limit. Blank and "sk:" lines count towards the limit as well.
    if (maxLines >= 0 && static_cast<int>(i) >= maxLines) break;
    const std::string t = Trim(lines[i]);
    if (t.empty()) continue;
    if (t.size() >= 3 && SameText(t.substr(0, 3), "sk:")) {
      const std::string rest = Trim(t.substr(3));
      // With an empty server token no check is made, the verdict stays false and nothing can
      // become verified.
      if (!rest.empty() && !srvToken.empty())
        verdict = CheckLineSignature(settings, srvToken, rest);
      continue;
    }
    if (verdict)
      out.fVerified.push_back({static_cast<int>(i), t});
    else
      out.fUnverified.push_back(t);
  }
  return out;
}

// ---- line readers ----

bool ReadBoatLine(const std::string& line, TBoatLine& out) {
  // Needs at least 8 fields. Fields 7 to 12 are read only as a block, when there are at least 13,
  // and field 13 only when there are 14; shorter lines keep the defaults of TBoatLine. On failure
  // out stays unchanged.
  TStringTokenizer tk(line, ";");
  const int n = tk.Count();
  if (n < 8) return false;
  TBoatLine b;
  try {
    b.fName = Trim(tk.GetItem(0));
    b.fLat = tk.GetAsFloat(1);
    b.fLon = tk.GetAsFloat(2);
    b.fSpeed = tk.GetAsFloat(3);
    b.fCourse = tk.GetAsFloat(4);
    b.f5 = tk.GetAsFloat(5);
    b.f6 = tk.GetAsFloat(6);
    if (n > 12) {
      b.f7 = tk.GetAsFloat(7);
      b.f8 = tk.GetAsInteger(8);
      b.fFinished = Trim(tk.GetItem(9));
      b.fFinishTime = Trim(tk.GetItem(10));
      b.f11 = tk.GetAsInteger(11);
      b.f12 = tk.GetAsInteger(12);
    }
    if (n > 13) b.f13 = tk.GetAsFloat(13);
  } catch (const Exception&) {
    return false;
  }
  out = b;
  return true;
}

// Reads b1, b2 and so on, and stops at the first entry that is missing or unreadable: with b1 and
// b3 present, only b1 is returned. The list ends at 200 boats.
std::vector<TBoatLine> ReadCompetitors(const TNameValueAnswer& answer) {
  std::vector<TBoatLine> boats;
  for (int i = 1; i <= 200; ++i) {
    const std::string v = Trim(answer.Value("b" + std::to_string(i)));
    TBoatLine b;
    if (v.empty() || !ReadBoatLine(v, b)) break;
    boats.push_back(b);
  }
  return boats;
}

bool VenueMakesSense(const TRegattaVenue& v) {
  // The finite test turns away NaN and infinities, so later formatting and rounding work on real
  // numbers.
  auto in = [](double x, double lo, double hi) { return std::isfinite(x) && x >= lo && x <= hi; };
  return in(v.fLat, -90, 90) && in(v.fLon, -180, 180) && in(v.fLength, 0, kMaxVenueLength) &&
         in(v.fWindDir, -360, 720) && in(v.fWindSpeed, 0, kMaxVenueWindSpeed) &&
         v.fGateCount >= 0 && v.fGateCount <= kMaxVenueGates;
}

bool ReadVenueLine(const std::string& line, TRegattaVenue& out) {
  TStringTokenizer tk(line, ";");
  // Index 10 is the last field read, so at least 11 are needed; further ones are ignored. The type
  // letter must be a capital "V".
  if (tk.Count() <= 10 || Trim(tk.GetItem(0)) != "V") return false;
  TRegattaVenue v;
  try {
    v.fName = Trim(tk.GetItem(1));
    v.fDescription = Trim(tk.GetItem(2));
    v.fBannerFile = Trim(tk.GetItem(3));
    v.fGateCount = tk.GetAsInteger(4);
    v.fClosed = Trim(tk.GetItem(5));
    v.fLength = static_cast<float>(tk.GetAsFloat(6));
    v.fLat = static_cast<float>(tk.GetAsFloat(7));
    v.fLon = static_cast<float>(tk.GetAsFloat(8));
    v.fWindDir = static_cast<float>(tk.GetAsFloat(9));
    v.fWindSpeed = static_cast<float>(tk.GetAsFloat(10));
  } catch (const Exception&) {
    return false;
  }
  // The range check comes before the copy to out, so a caller sees either a complete, plausible
  // venue or its old value.
  if (!VenueMakesSense(v)) return false;
  out = v;
  return true;
}

bool ReadRaceLine(const std::string& line, TRegatta& out) {
  TStringTokenizer tk(line, ";");
  if (tk.Count() <= 6 || Trim(tk.GetItem(0)) != "R") return false;
  TRegatta r;
  try {
    r.fName = Trim(tk.GetItem(1));
    r.fVenueName = Trim(tk.GetItem(2));
    // Both times are required; a line with one unreadable date is refused as a whole instead of
    // giving a race with time 0.
    if (!TryParseDateTime(tk.GetItem(3), "dd/mm/yy hh:nn", r.fStartTime) ||
        !TryParseDateTime(tk.GetItem(4), "dd/mm/yy hh:nn", r.fCloseTime))
      return false;
    r.fBoatCount = tk.GetAsInteger(5);
    r.fState = Trim(tk.GetItem(6));
  } catch (const Exception&) {
    return false;
  }
  out = r;
  return true;
}

// Both lists are cleared first, so an answer without verified lines leaves them empty. The first
// field, "V" or "R", decides the kind; a line that neither reader accepts is passed over.
void ReadRacesAnswer(const TRegattaSettings& settings, const std::string& srvToken,
                     const std::string& answerText, std::vector<TRegattaVenue>& venues,
                     std::vector<TRegatta>& races) {
  venues.clear();
  races.clear();
  for (const TVerifiedLine& l : ReadSignedAnswer(settings, srvToken, answerText).fVerified) {
    TRegattaVenue v;
    TRegatta r;
    if (ReadVenueLine(l.fText, v))
      venues.push_back(v);
    else if (ReadRaceLine(l.fText, r))
      races.push_back(r);
  }
}

// The first five fields are required, and a bad number among them refuses the line. Name,
// orientation and length are optional: when absent they become "", -1 and 100, and an unreadable
// orientation or length gets the same fallback. The buoys are not placed here; that takes a later
// call of SetCenter.
bool ReadGateLine(const std::string& line, TGate& out) {
  TStringTokenizer tk(line, ";");
  const int n = tk.Count();
  if (n <= 4) return false;
  TGate g;
  try {
    g.fLat = static_cast<float>(tk.GetAsFloat(0));
    g.fLon = static_cast<float>(tk.GetAsFloat(1));
    g.fGateID = tk.GetAsInteger(2);
    g.fGateToken = Trim(tk.GetItem(3));
    g.fType = tk.GetAsInteger(4);
  } catch (const Exception&) {
    return false;
  }
  g.fName = n > 5 ? Trim(tk.GetItem(5)) : "";
  g.fOrientation = n > 6 ? StrToIntDef(tk.GetItem(6), -1) : -1;
  g.fLineLen = n > 7 ? StrToIntDef(tk.GetItem(7), 100) : 100;
  out = g;
  return true;
}

std::vector<TGate> ReadGatesAnswer(const TRegattaSettings& settings, const std::string& srvToken,
                                   const std::string& answerText) {
  std::vector<TGate> gates;
  int seq = 0;
  for (const TVerifiedLine& l : ReadSignedAnswer(settings, srvToken, answerText).fVerified) {
    TGate g;
    if (!ReadGateLine(l.fText, g)) continue;
    // Race gates are numbered in answer order: ids 5, 10001, 7, 10000 get 0, 1, 0, 2. An
    // unreadable line was skipped above and uses up no number.
    g.fGateSeq = g.fGateID >= 10000 ? ++seq : 0;
    gates.push_back(g);
  }
  return gates;
}

bool ReadCoinLine(const std::string& line, TCoinLine& out) {
  TStringTokenizer tk(line, ";");
  const int n = tk.Count();
  // Fields 0 and 1 must be present but are not read; the signature in field 4 is optional.
  if (n <= 3) return false;
  TCoinLine c;
  try {
    c.fFaceValue = tk.GetAsInteger(2);
    c.fField3 = tk.GetAsInteger(3);
  } catch (const Exception&) {
    return false;
  }
  c.fSignature = n > 4 ? Trim(tk.GetItem(4)) : "";
  out = c;
  return true;
}

TGateCrossedAnswer ReadGateCrossedAnswer(const TRegattaSettings& settings,
                                         const std::string& srvToken,
                                         const std::string& answerText) {
  TGateCrossedAnswer out;
  TSignedAnswer signedAnswer = ReadSignedAnswer(settings, srvToken, answerText);
  // Lines outside a verified block become the messages for the caller. If the signature check
  // fails, coin lines end up here too and fCoins stays empty.
  out.fMessages = std::move(signedAnswer.fUnverified);
  for (const TVerifiedLine& l : signedAnswer.fVerified) {
    TCoinLine c;
    if (ReadCoinLine(l.fText, c)) out.fCoins.push_back(c);
  }
  return out;
}

bool ReadWindSampleLine(const std::string& line, int& index, double& speed, int& direction) {
  TStringTokenizer tk(line, ";");
  if (tk.Count() < 3) return false;
  try {
    // All three fields are converted into locals first, so an exception halfway leaves the
    // caller's values untouched.
    const int i = tk.GetAsInteger(0);
    const double s = tk.GetAsFloat(1);
    const int d = tk.GetAsInteger(2);
    index = i;
    speed = s;
    direction = d;
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool ReadWindsAnswer(const TRegattaSettings& settings, const std::string& srvToken,
                     const std::string& answerText, TDateTime t0, TWindCalculator& winds) {
  static const double kOffsets[5] = {0, 30 * kOneMinute, kOneHour, 2 * kOneHour, 3 * kOneHour};
  winds.Reset();
  // The limit of 6 covers the signature line and the five samples below it. For example,
  // "2;12.5;240" must stand at index 3 and gives time t0 plus one hour, speed 12.5 and direction
  // 240.
  for (const TVerifiedLine& l : ReadSignedAnswer(settings, srvToken, answerText, 6).fVerified) {
    int i = -1, dir = 0;
    double speed = 0;
    if (!ReadWindSampleLine(l.fText, i, speed, dir)) continue;
    // Sample i must stand on line i + 1, right under the signature line and in order.
    if (i < 0 || i > 4 || l.fLineIndex != i + 1) continue;
    winds.fTimes[i] = t0 + kOffsets[i];
    winds.fTWSs[i] = static_cast<float>(speed);
    winds.fTWDs[i] = static_cast<float>(dir);
  }
  // A time still at 0 marks a sample that never arrived, and the whole set is then discarded
  // instead of being used with a gap. For the same reason t0 must not be 0: sample 0 has offset 0
  // and would count as missing.
  for (TDateTime t : winds.fTimes)
    if (t == 0) {
      winds.Reset();
      return false;
    }
  winds.fTimestamp = t0;
  return true;
}

std::vector<std::string> ReadRankingAnswer(const std::string& answerText, double utcToLocalDays) {
  std::vector<std::string> items;
  const std::vector<std::string> lines = SplitAnswerLines(answerText);
  TDateTime t0 = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    TBoatLine b;
    if (!ReadBoatLine(Trim(lines[i]), b)) continue;
    // The rank is the line's position in the answer, so an unreadable or blank line is left out
    // but still uses up its number.
    std::string item = std::to_string(i + 1) + "- " + b.fName;
    if (b.fFinished == "T") {
      item += " Finished ";
      TDateTime t = 0;
      if (!TryParseDateTime(b.fFinishTime, "dd/mm/yy hh:nn:ss", t)) t = 0;
      // Only the first line sets the reference time. If that boat has not finished or its time is
      // unreadable, t0 stays 0 and later finishers show no time difference.
      if (i == 0) {
        t0 = t;
        if (t0 > 0) item += FormatDateTime("hh:nn:ss", t0 + utcToLocalDays) + " L";
      } else if (t > 0 && t0 > 0) {
        // Finishes at 10:00:00 and 10:05:10 give " + 00:05:10". The local offset is not added
        // here, since it cancels out in a difference.
        item += " + " + FormatDateTime("hh:nn:ss", t - t0);
      }
    }
    items.push_back(item);
  }
  return items;
}

std::string VenueDetailText(const TRegattaVenue& v) {
  // WindPart brings its own leading blank and is empty without wind, so it can be appended
  // directly.
  return FormatTrimmed(v.fLength, 5, 1) + " NM - " + std::to_string(v.fGateCount) + " gates" +
         WindPart(v);
}

std::string VenueDescriptionText(const TRegattaVenue& v) {
  // The letter pairs put N and W first, matching the record's latitudes counted positive to the
  // north and longitudes positive to the west.
  return v.fName + "    " + FormatLatLon(v.fLat, "NS") + "  " + FormatLatLon(v.fLon, "WE") +
         "  Len:" + FormatTrimmed(v.fLength, 5, 1) +
         " NM  -  gates: " + std::to_string(v.fGateCount) + WindPart(v);
}
