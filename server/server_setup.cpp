/*
 * Brings a data folder to the state a server can start from. The key is loaded or generated first,
 * because the settings are then checked against it or filled from it. Host, ports and scheme come
 * from the options at each start, and the result is saved for the server and for the clients.
 */
#include "server/server_setup.h"

#include <filesystem>

#include "util/errors.h"

std::string ServerKeyPath(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "server-key.ini").string();
}

TSetupResult PrepareServer(const TSetupOptions& o) {
  TSetupResult r;
  std::error_code ec;
  std::filesystem::create_directories(o.fDataDir, ec);
  if (ec) throw EInOutError("cannot create " + o.fDataDir + ": " + ec.message());
  const std::string keyPath = ServerKeyPath(o.fDataDir);
  const std::string settingsPath = RegattaSettingsPath(o.fDataDir);

  if (std::filesystem::exists(keyPath)) {
    r.fKey = LoadTARVKeyPair(keyPath);
  } else {
    r.fKey = GenerateTARVKeyPair(o.fKeyBits);
    SaveTARVKeyPair(r.fKey, keyPath);
    r.fLog.push_back("generated a " + std::to_string(o.fKeyBits) + "-bit server key");
  }
  if (std::filesystem::exists(settingsPath)) {
    r.fSettings.Load(settingsPath);
    // Also reached when old settings remain but the key file was gone: the key just generated
    // cannot match them.
    if (r.fSettings.fModulus != r.fKey.sN || r.fSettings.fPublicExponent != r.fKey.sE) {
      throw Exception("the settings in " + settingsPath + " do not match the server key " +
                      keyPath + ": move one of them away to start afresh");
    }
  } else {
    // Made once; later starts load the same texts from the settings file.
    r.fSettings.NewProtocolTexts();
    r.fSettings.fModulus = r.fKey.sN;
    r.fSettings.fPublicExponent = r.fKey.sE;
    r.fLog.push_back("generated fresh protocol texts");
  }
  r.fSettings.fHost = o.fPublicHost;
  r.fSettings.fHttpPort = o.fPublicHttpPort > 0 ? o.fPublicHttpPort : o.fHttpPort;
  // Without an https listener the port already in the settings stays.
  if (o.fHttpsPort > 0) r.fSettings.fHttpsPort = o.fHttpsPort;
  r.fSettings.fUseHttps = o.fClientUsesHttps && o.fHttpsPort > 0;
  r.fSettings.fCACertFile = o.fCACertFile;
  if (!o.fWebHost.empty()) {
    r.fSettings.fWebHost = o.fWebHost;
  } else {
    // The server's own pages, on the listener the client speaks to.
    const int webPort = r.fSettings.fUseHttps ? r.fSettings.fHttpsPort : r.fSettings.fHttpPort;
    // Port 443 is left out as the https default; localhost on 8080 becomes localhost:8080.
    r.fSettings.fWebHost =
        webPort == 443 ? o.fPublicHost : o.fPublicHost + ":" + std::to_string(webPort);
  }
  r.fSettings.Save(settingsPath);
  for (const std::string& f : o.fClientSettingsFiles) {
    std::filesystem::path p(f);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    r.fSettings.Save(f);
    r.fLog.push_back("wrote the client settings " + f);
  }
  return r;
}
