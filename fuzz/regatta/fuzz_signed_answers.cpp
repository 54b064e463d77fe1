// The ".cgi" answers (races, gates, gate crossed, winds) and the ranking on arbitrary text. With
// the first byte odd, a valid "sk:" line goes first so that the line readers see the lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_deployment.h"
#include "regatta/tarv_answers.h"
#include "regatta/wind_calculator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const TRegattaSettings& s = FuzzSettings();
  const std::string& tok = FuzzSession().fSrvToken;
  if (data[0] & 1) text = "sk:" + SignLine(s, FuzzServer(), tok) + "\n" + text;

  std::vector<TRegattaVenue> venues;
  std::vector<TRegatta> races;
  ReadRacesAnswer(s, tok, text, venues, races);
  for (const TRegattaVenue& v : venues) {
    VenueDetailText(v);
    VenueDescriptionText(v);
  }
  for (TGate& g : ReadGatesAnswer(s, tok, text)) {
    g.SetCenter(g.fLat, g.fLon);
    g.getAsStr();
  }
  ReadGateCrossedAnswer(s, tok, text);
  TWindCalculator w;
  if (ReadWindsAnswer(s, tok, text, 46000.0, w)) {
    float twd, tws;
    for (int i = 0; i < 8; ++i) w.getWind(46000.0 + i * 0.03, twd, tws);
  }
  ReadRankingAnswer(text, 0.125);
  return 0;
}
