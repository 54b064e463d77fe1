#pragma once
// Deployment settings of the regatta service, shared by the client and the regatta server.
//
// The server creates them at its first start (host, ports, a fresh RSA key and fresh protocol
// texts) and writes them with Save into the per-user data folder as "regatta.ini" (mode 0600).
// The client reads the same file with Load. The private exponent is NOT part of this record: the
// server keeps it in its own key file (see tarv_secret_agent.h, SaveTARVKeyPair).
//
// None of these values is compiled into the program, and none may be shown or logged.

#include <string>

struct TRegattaSettings {
  // Regatta and wind server host name, e.g. "localhost".
  std::string fHost;
  // TCP port of the https service; 443 is left out of the URL.
  int fHttpsPort = 443;
  // TCP port of the plain http service; it is also the port of the host-and-port text.
  int fHttpPort = 8080;
  // true: requests use "https://" host "/scripts/TarvGate.dll/1"; false: "http://" host ":port".
  bool fUseHttps = true;
  // PEM file of the certificate (or its issuer) the client trusts for the https service;
  // empty = the system's trust store.
  std::string fCACertFile;
  // Host of the venue web pages ("/nav/tarv/venues/venues<name>.htm").
  std::string fWebHost;

  // Server public key as decimal digit strings.
  std::string fPublicExponent = "65537";
  std::string fModulus;

  // Fixed protocol texts (lengths as the server generates them).
  std::string fSignaturePrefix;      // 2 characters, put before a text whose signature is checked
  std::string fSignatureSuffix;      // 2 characters, put after it
  std::string fPositionReportTag;    // 2 characters, first part of the position-report digest
  std::string fPlayRequestTag;       // 2 characters, digests of races, gates, gx and winds
  std::string fDigestSuffix;         // 4 characters, after the query text in every digest
  std::string fAnswerCheckTag;       // 4 characters, first part of the position-report check
  std::string fLineSignaturePrefix;  // 4 characters, before the server token ("sk:" lines)
  std::string fLineSignatureSuffix;  // 10 characters, after it

  // host ":" http port, e.g. "localhost:8080": the last part of every digest, whatever scheme the
  // request itself uses.
  std::string HostAndPortText() const;
  // Scheme and URL prefix of every regatta request, without a trailing "/":
  // "https://host/scripts/TarvGate.dll/1" or "http://host:8080".
  std::string BaseURL() const;

  // Reads the file; throws EInOutError when it cannot be read and EFormatError when a line is
  // not of the form name=value inside the [regatta] section. Unknown names are ignored; names
  // that are missing keep their defaults.
  void Load(const std::string& path);
  // Writes the file (created with mode 0600, replaced atomically); throws EInOutError.
  void Save(const std::string& path) const;

  // Fills the fixed protocol texts with fresh random letters and digits of their lengths
  // (server side, at first start).
  void NewProtocolTexts();
};

// "regatta.ini" inside the given data folder (a trailing "/" is optional).
std::string RegattaSettingsPath(const std::string& dataFolder);
