#pragma once
// Builders of every request the client sends, with its path, key order, number formats and
// digest, as plain functions. The regatta window calls them and hands fURL to its HTTP worker;
// the server's tests call them to produce exactly what a client sends.
//
// Failures throw Exception with the texts the window logs or shows: "Not logged in",
// "boatname empty", "password empty".

#include <string>

#include "util/errors.h"

struct TRegattaSettings;

// The session of a logged-in boat.
struct TTARVSession {
  std::string fSrvToken;     // server token, "tok" of the login answer; empty = not logged in
  std::string fClientToken;  // the 10-character client token made at login
  long long fReportsSent = 0;  // position reports numbered so far (each report's fNumber)
};

struct TRegattaRequest {
  std::string fPath;   // "/tarv/login.txt", "/tarv/getgates.cgi?" ...
  std::string fQuery;  // the query as built, "sk=" and digest included, before URL encoding
  std::string fURL;    // base URL + path + ("?" + URL-encoded query | the plain query)
};

// "/tarv/regboat.txt": f, l, e, p, b, po, h with h the sealed MD5Hex(first + last + e-mail +
// boat + password + port + host-and-port). Arguments are used as given (the window trims and
// checks them first).
TRegattaRequest BuildRegBoatRequest(const TRegattaSettings& settings, const std::string& firstName,
                                    const std::string& lastName, const std::string& email,
                                    const std::string& password, const std::string& boatName,
                                    const std::string& port);
// The sealed hash of the registration (the "h" value); the server recomputes it to compare.
std::string RegBoatHash(const std::string& firstName, const std::string& lastName,
                        const std::string& email, const std::string& boatName,
                        const std::string& password, const std::string& port,
                        const TRegattaSettings& settings);

// "/tarv/login.txt": b, p, ct with ct = the sealed clientToken. Boat name and password are
// trimmed; "boatname empty" / "password empty" when nothing is left.
TRegattaRequest BuildLoginRequest(const TRegattaSettings& settings, const std::string& boatName,
                                  const std::string& password, const std::string& clientToken);

// "/tarv/getraces.cgi?": "b=" boat "&" then "sk=" digest (play tag).
TRegattaRequest BuildGetRacesRequest(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& boatName);

// "/tarv/enroll.txt": b, v, h with h the sealed MD5Hex(venue + boat + host-and-port).
TRegattaRequest BuildEnrollRequest(const TRegattaSettings& settings, const std::string& boatName,
                                   const std::string& venueName);
// The MD5Hex the enrolment seals (before sealing); the server compares it with the unsealed h.
std::string EnrollHashText(const std::string& venueName, const std::string& boatName,
                           const TRegattaSettings& settings);

// "/tarv/getranking.txt?r=" + race name, plain, no digest.
TRegattaRequest BuildGetRankingRequest(const TRegattaSettings& settings,
                                       const std::string& raceName);

// The boat's state sent with a position report. Longitude west-positive.
struct TBoatReport {
  float fLat = 0, fLon = 0;  // degrees
  float fTWS = 0;            // true wind speed, knots
  float fTWD = 0;            // true wind direction, degrees
  float fTWA = 0;            // true wind angle, degrees
  float fSOG = 0;            // speed over ground, knots
  float fCap = 0;            // course, degrees
  int fSailNumber = 1;       // bow sail 1..4
  // The report's number in the session, counting up from 1 (sent as "&n=" after the sail
  // number, under the digest, so a captured report cannot be sent again); 0 sends none.
  long long fNumber = 0;
};
// "/tarv/putpt.txt": b, lat, lon, ws, wd, wa, bs, bc, sn, [n,] then "sk=" and the digest (position
// tag) with no "&" before it; the whole query URL-encoded. "Not logged in" when either token is
// empty, "boatname empty" when the trimmed boat name is.
TRegattaRequest BuildPutPointRequest(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& boatName, const TBoatReport& boat);

// "/tarv/getgates.cgi?": b, &lat (%9.5f), &lon (east-positive, %9.5f), "&", then "sk=" digest.
TRegattaRequest BuildGetGatesRequest(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& boatName, double lat, double lon);

// "/tarv/gx.cgi?": b, &gi, &gt, "&", then "sk=" digest.
TRegattaRequest BuildGateCrossedRequest(const TRegattaSettings& settings,
                                        const TTARVSession& session, const std::string& boatName,
                                        int gateID, const std::string& gateToken);

// "/tarv/getwinds.cgi?": b, &lat, &lon (east-positive) (%9.5f), &bs (%4.1f), &cap (%3.0f), "&",
// then "sk=" digest.
TRegattaRequest BuildGetWindsRequest(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& boatName, double lat, double lon,
                                     double sog, double cap);

// The wind-grid download: base URL + "/getwindgrid.cgi?lat=" %7.3f "&lon=" the east-positive
// longitude %7.3f (lon is west-positive as held by the chart). Path "/getwindgrid.cgi?".
TRegattaRequest BuildWindGridRequest(const TRegattaSettings& settings, double lat, double lon);

// Number forms of the requests: C format "%<width>.<decimals>f" trimmed ("." decimals), and the
// general form with up to 15 significant digits of a single-precision value.
std::string FormatTrimmed(double value, int width, int decimals);
std::string FormatSingleGeneral(float value);
