#pragma once
// First start and every start after it: the server's RSA key (2048 bits, its own 0600 file) and
// the deployment settings it shares with the clients (host, ports, scheme, public key, the fixed
// protocol texts), written with the protocol library's settings Save where the client reads them.

#include <string>
#include <vector>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_secret_agent.h"

struct TSetupOptions {
  std::string fDataDir;                   // the server's folder: key, settings copy, store
  std::string fPublicHost = "localhost";  // the host name clients use (and the digests carry)
  int fHttpPort = 8080;
  int fHttpsPort = 0;                             // 0: no https listener
  // The http port the clients use, when a proxy in front listens for the instances (0: the
  // above).
  int fPublicHttpPort = 0;
  bool fClientUsesHttps = true;                   // the scheme written for the client
  std::string fCACertFile;                        // the certificate the client trusts for https
  std::string fWebHost;                           // host of the web pages; empty = fPublicHost
  std::vector<std::string> fClientSettingsFiles;  // further copies of the settings (the client's)
  int fKeyBits = 2048;
};

struct TSetupResult {
  TRegattaSettings fSettings;
  TTARVKeyPair fKey;
  std::vector<std::string> fLog;  // what was created or updated (no key material)
};

// "server-key.ini" and "regatta.ini" in the data folder.
std::string ServerKeyPath(const std::string& dataDir);

// Creates what is missing, updates host, ports, scheme and certificate in the settings, and writes
// them to the data folder and to each client settings file. Throws Exception on failure (a key
// file that does not match the settings is an error: nothing is overwritten).
TSetupResult PrepareServer(const TSetupOptions& options);
