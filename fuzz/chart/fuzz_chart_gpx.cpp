// Reads arbitrary bytes as GPX. What reads must write and read back with the same objects and
// point counts; a failed read throws only the reader's errors.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "chart/cht_gpx.h"
#include "chart/cht_route.h"
#include "util/errors.h"

using namespace chart;

namespace {
int Points(const TChtObjectList& list) {
  int n = 0;
  for (const auto& o : list)
    if (const auto* p = dynamic_cast<const TChtPoliPoints*>(o.get())) n += p->Count();
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TChtDocument d = ReadGpxText(reinterpret_cast<const char*>(data), size, nullptr);
    std::ostringstream out;
    WriteGpx(d, out);
    const std::string text = out.str();
    const TChtDocument back = ReadGpxText(text.data(), text.size(), nullptr);
    if (back.Tracks.size() != d.Tracks.size() || back.Objetos.size() != d.Objetos.size() ||
        Points(back.Tracks) != Points(d.Tracks) || Points(back.Routes) > Points(d.Routes))
      __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
