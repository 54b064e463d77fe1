#include "regatta/tarv_requests.h"

#include <charconv>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_secret_agent.h"
#include "regatta/url_encoding.h"
#include "util/number_format.h"

namespace {

// A ".txt" request: the whole query URL-encoded once.
TRegattaRequest EncodedRequest(const TRegattaSettings& settings, const std::string& path,
                               const std::string& query) {
  return {path, query, settings.BaseURL() + path + "?" + URLEncode(query)};
}

// A ".cgi" request: path ends with "?", the query goes as built.
TRegattaRequest PlainRequest(const TRegattaSettings& settings, const std::string& path,
                             const std::string& query) {
  return {path, query, settings.BaseURL() + path + query};
}

std::string Seal(const TRegattaSettings& settings, const std::string& text) {
  return TTARVSecretAgent::CreateClient(settings.fPublicExponent, settings.fModulus)
      .TARVClientEncrypt(text);
}

// Appends "sk=" and the play digest of the query built so far.
std::string WithPlayDigest(const TRegattaSettings& settings, const TTARVSession& session,
                           const std::string& query) {
  return query + "sk=" +
         RequestDigest(settings, settings.fPlayRequestTag, session.fSrvToken, session.fClientToken,
                       query);
}

}  // namespace

std::string FormatTrimmed(double value, int /*width: the padding is trimmed away*/, int decimals) {
  // to_chars never consults the C locale, so the wire always carries ".".
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::string FormatSingleGeneral(float value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                               std::chars_format::general, 15);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::string RegBoatHash(const std::string& firstName, const std::string& lastName,
                        const std::string& email, const std::string& boatName,
                        const std::string& password, const std::string& port,
                        const TRegattaSettings& settings) {
  return MD5Hex(firstName + lastName + email + boatName + password + port +
                settings.HostAndPortText());
}

TRegattaRequest BuildRegBoatRequest(const TRegattaSettings& settings, const std::string& firstName,
                                    const std::string& lastName, const std::string& email,
                                    const std::string& password, const std::string& boatName,
                                    const std::string& port) {
  const std::string h =
      Seal(settings, RegBoatHash(firstName, lastName, email, boatName, password, port, settings));
  const std::string query = "f=" + firstName + "&l=" + lastName + "&e=" + email + "&p=" + password +
                            "&b=" + boatName + "&po=" + port + "&h=" + h;
  return EncodedRequest(settings, "/tarv/regboat.txt", query);
}

TRegattaRequest BuildLoginRequest(const TRegattaSettings& settings, const std::string& boatName,
                                  const std::string& password, const std::string& clientToken) {
  const std::string b = Trim(boatName), p = Trim(password);
  if (b.empty()) throw Exception("boatname empty");
  if (p.empty()) throw Exception("password empty");
  const std::string query = "b=" + b + "&p=" + p + "&ct=" + Seal(settings, clientToken);
  return EncodedRequest(settings, "/tarv/login.txt", query);
}

TRegattaRequest BuildGetRacesRequest(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& boatName) {
  const std::string query = WithPlayDigest(settings, session, "b=" + Trim(boatName) + "&");
  return PlainRequest(settings, "/tarv/getraces.cgi?", query);
}

std::string EnrollHashText(const std::string& venueName, const std::string& boatName,
                           const TRegattaSettings& settings) {
  return MD5Hex(venueName + boatName + settings.HostAndPortText());
}

TRegattaRequest BuildEnrollRequest(const TRegattaSettings& settings, const std::string& boatName,
                                   const std::string& venueName) {
  const std::string b = Trim(boatName);
  const std::string h = Seal(settings, EnrollHashText(venueName, b, settings));
  return EncodedRequest(settings, "/tarv/enroll.txt", "b=" + b + "&v=" + venueName + "&h=" + h);
}

TRegattaRequest BuildGetRankingRequest(const TRegattaSettings& settings,
                                       const std::string& raceName) {
  return PlainRequest(settings, "/tarv/getranking.txt?r=", raceName);
}

TRegattaRequest BuildPutPointRequest(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& boatName, const TBoatReport& boat) {
  if (session.fSrvToken.empty() || session.fClientToken.empty()) throw Exception("Not logged in");
  const std::string b = Trim(boatName);
  if (b.empty()) throw Exception("boatname empty");
  std::string query =
      "b=" + b + "&lat=" + FormatSingleGeneral(boat.fLat) +
      "&lon=" + FormatSingleGeneral(boat.fLon) + "&ws=" + FormatTrimmed(boat.fTWS, 6, 2) +
      "&wd=" + FormatTrimmed(boat.fTWD, 5, 1) + "&wa=" + FormatTrimmed(boat.fTWA, 5, 1) +
      "&bs=" + FormatTrimmed(boat.fSOG, 4, 1) + "&bc=" + FormatTrimmed(boat.fCap, 3, 0) +
      "&sn=" + std::to_string(boat.fSailNumber);
  if (boat.fNumber > 0) query += "&n=" + std::to_string(boat.fNumber);
  // The digest follows the sail number directly, with no "&" between them.
  query += "sk=" + RequestDigest(settings, settings.fPositionReportTag, session.fSrvToken,
                                 session.fClientToken, query);
  return EncodedRequest(settings, "/tarv/putpt.txt", query);
}

TRegattaRequest BuildGetGatesRequest(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& boatName, double lat, double lon) {
  const std::string query =
      WithPlayDigest(settings, session,
                     "b=" + Trim(boatName) + "&lat=" + FormatTrimmed(lat, 9, 5) +
                         "&lon=" + FormatTrimmed(-lon, 9, 5) + "&");
  return PlainRequest(settings, "/tarv/getgates.cgi?", query);
}

TRegattaRequest BuildGateCrossedRequest(const TRegattaSettings& settings,
                                        const TTARVSession& session, const std::string& boatName,
                                        int gateID, const std::string& gateToken) {
  const std::string query = WithPlayDigest(
      settings, session,
      "b=" + Trim(boatName) + "&gi=" + std::to_string(gateID) + "&gt=" + gateToken + "&");
  return PlainRequest(settings, "/tarv/gx.cgi?", query);
}

TRegattaRequest BuildGetWindsRequest(const TRegattaSettings& settings, const TTARVSession& session,
                                     const std::string& boatName, double lat, double lon,
                                     double sog, double cap) {
  const std::string query =
      WithPlayDigest(settings, session,
                     "b=" + Trim(boatName) + "&lat=" + FormatTrimmed(lat, 9, 5) +
                         "&lon=" + FormatTrimmed(-lon, 9, 5) + "&bs=" + FormatTrimmed(sog, 4, 1) +
                         "&cap=" + FormatTrimmed(cap, 3, 0) + "&");
  return PlainRequest(settings, "/tarv/getwinds.cgi?", query);
}

TRegattaRequest BuildWindGridRequest(const TRegattaSettings& settings, double lat, double lon) {
  const std::string query = "lat=" + FormatTrimmed(lat, 7, 3) + "&lon=" + FormatTrimmed(-lon, 7, 3);
  return PlainRequest(settings, "/getwindgrid.cgi?", query);
}
