// The server's side of every request: the query split of each request kind in both query forms,
// the digest check, and unsealing of the sealed values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_deployment.h"
#include "regatta/tarv_answers.h"
#include "regatta/url_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  struct Kind {
    const std::vector<std::string>* markers;
    int freeIndex;
    QueryForm form;
  };
  const Kind kinds[] = {
      {&kRegBoatMarkers, 3, QueryForm::Encoded},   {&kLoginMarkers, 1, QueryForm::Encoded},
      {&kEnrollMarkers, 1, QueryForm::Encoded},    {&kPutPointMarkers, 0, QueryForm::Encoded},
      {&kGetRacesMarkers, 0, QueryForm::Plain},    {&kGetGatesMarkers, 0, QueryForm::Plain},
      {&kGateCrossedMarkers, 0, QueryForm::Plain}, {&kGetWindsMarkers, 0, QueryForm::Plain},
  };
  for (const Kind& k : kinds) {
    TDecodedQuery q;
    if (!DecodeQuery(raw, k.form, *k.markers, k.freeIndex, q)) continue;
    CheckRequestDigest(FuzzSettings(), "pl", FuzzSession(), q.fDigestQuery, q.Value("sk"));
    for (const char* sealed : {"ct", "h"}) {
      try {
        FuzzServer().TARVServerDecrypt(q.Value(sealed));
      } catch (const Exception&) {
      }
    }
  }
  try {
    FuzzServer().TARVServerDecrypt(raw);
  } catch (const Exception&) {
  }
  std::string bytes;
  Base64Decode(raw, bytes);
  return 0;
}
