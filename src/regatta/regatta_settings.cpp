/*
 * Moves the regatta settings between a record in memory and the "regatta" section of an INI file,
 * and derives the host text and base URL from them. Load and Save walk the same field table, so a
 * text field has one name for both directions. NewProtocolTexts has to run before Save for its
 * random texts to reach the file, and both ends need the same values, because signatures and
 * digests are built from them.
 */
#include "regatta/regatta_settings.h"

#include <openssl/rand.h>

#include "regatta/ini_text.h"
#include "util/errors.h"
#include "util/number_format.h"

namespace {

const char* const kSection = "regatta";

// The record's text fields with their names in the file.
struct TTextField {
  const char* name;
  std::string TRegattaSettings::*field;
};
// A new text field needs one row here to be both loaded and saved. After renaming a row, older
// files give the default for that field.
const TTextField kTextFields[] = {
    {"host", &TRegattaSettings::fHost},
    {"ca_cert_file", &TRegattaSettings::fCACertFile},
    {"web_host", &TRegattaSettings::fWebHost},
    {"public_exponent", &TRegattaSettings::fPublicExponent},
    {"modulus", &TRegattaSettings::fModulus},
    {"signature_prefix", &TRegattaSettings::fSignaturePrefix},
    {"signature_suffix", &TRegattaSettings::fSignatureSuffix},
    {"position_report_tag", &TRegattaSettings::fPositionReportTag},
    {"play_request_tag", &TRegattaSettings::fPlayRequestTag},
    {"digest_suffix", &TRegattaSettings::fDigestSuffix},
    {"answer_check_tag", &TRegattaSettings::fAnswerCheckTag},
    {"line_signature_prefix", &TRegattaSettings::fLineSignaturePrefix},
    {"line_signature_suffix", &TRegattaSettings::fLineSignatureSuffix},
};

// A missing name gives the fallback, but a name that is present must hold a port from 1 to 65535,
// or the whole load fails.
int ReadPort(const TIniText& ini, const char* name, int fallback) {
  if (!ini.Has(kSection, name)) return fallback;
  int port = 0;
  if (!TryStrToInt(ini.Get(kSection, name), port) || port < 1 || port > 65535)
    throw EFormatError(std::string("Invalid ") + name + " in settings file");
  return port;
}

std::string RandomText(size_t length) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";  // 62 characters
  std::string out;
  while (out.size() < length) {
    unsigned char c;
    if (RAND_bytes(&c, 1) != 1) throw Exception("no random numbers");
    // Byte 247 gives 247 % 62 = 61, the last character; 248 to 255 are drawn again, as they would
    // favour the first eight letters.
    if (c < 248) out.push_back(kAlphabet[c % 62]);  // 248 = 4 x 62: no bias
  }
  return out;
}

}  // namespace

std::string TRegattaSettings::HostAndPortText() const {
  return fHost + ":" + std::to_string(fHttpPort);
}

std::string TRegattaSettings::BaseURL() const {
  if (fUseHttps) {
    const std::string port = fHttpsPort == 443 ? "" : ":" + std::to_string(fHttpsPort);
    return "https://" + fHost + port + "/scripts/TarvGate.dll/1";
  }
  return "http://" + fHost + ":" + std::to_string(fHttpPort);
}

void TRegattaSettings::Load(const std::string& path) {
  TIniText ini;
  ini.LoadFromFile(path);
  // Values go into a fresh record that replaces this one only at the end, so an exception leaves
  // the current settings as they were. Missing names thus get the defaults, not the current
  // values.
  TRegattaSettings s;
  for (const TTextField& f : kTextFields) s.*f.field = ini.Get(kSection, f.name, s.*f.field);
  s.fHttpsPort = ReadPort(ini, "https_port", s.fHttpsPort);
  s.fHttpPort = ReadPort(ini, "http_port", s.fHttpPort);
  if (ini.Has(kSection, "use_https")) {
    const std::string v = LowerCase(Trim(ini.Get(kSection, "use_https")));
    if (v != "true" && v != "false" && v != "1" && v != "0")
      throw EFormatError("Invalid use_https in settings file");
    s.fUseHttps = v == "true" || v == "1";
  }
  *this = std::move(s);
}

void TRegattaSettings::Save(const std::string& path) const {
  // The store starts empty, so names in an existing file that are not set here are dropped by
  // saving.
  TIniText ini;
  ini.Set(kSection, "host", fHost);
  ini.Set(kSection, "https_port", std::to_string(fHttpsPort));
  ini.Set(kSection, "http_port", std::to_string(fHttpPort));
  ini.Set(kSection, "use_https", fUseHttps ? "true" : "false");
  for (const TTextField& f : kTextFields) ini.Set(kSection, f.name, this->*f.field);
  ini.SaveToFile(path);
}

void TRegattaSettings::NewProtocolTexts() {
  fSignaturePrefix = RandomText(2);
  fSignatureSuffix = RandomText(2);
  fPositionReportTag = RandomText(2);
  fPlayRequestTag = RandomText(2);
  fDigestSuffix = RandomText(4);
  fAnswerCheckTag = RandomText(4);
  fLineSignaturePrefix = RandomText(4);
  fLineSignatureSuffix = RandomText(10);
}

std::string RegattaSettingsPath(const std::string& dataFolder) {
  if (!dataFolder.empty() && dataFolder.back() == '/') return dataFolder + "regatta.ini";
  return dataFolder + "/regatta.ini";
}
