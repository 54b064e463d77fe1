// Boat speed of a three-sail boat (8 wind speeds x 16 angles per sail), in nanoseconds per call:
// what the router asks for every candidate course.
#include <benchmark/benchmark.h>

#include <string>

#include "polars/boat_polars_database.h"

namespace {
std::string ThreeSails() {
  std::string xml = "<polars boatname=\"bench\"><sails>";
  const int ids[] = {1, 2, 8};
  for (int s = 0; s < 3; ++s) {
    xml += "<sail name=\"s" + std::to_string(s) + "\" id=\"" + std::to_string(ids[s]) + "\">\n0;";
    for (int ws : {4, 6, 8, 10, 12, 16, 20, 25}) xml += std::to_string(ws) + ";";
    xml += "\n";
    for (int a = 30; a <= 180; a += 10) {
      xml += std::to_string(a) + ";";
      for (int ws : {4, 6, 8, 10, 12, 16, 20, 25}) {
        const double bs =
            (0.5 + 0.1 * s) * ws * (0.6 + 0.4 * (a - 30) / 150.0 - 0.2 * s * (a < 90));
        xml += std::to_string(bs < 0 ? 0 : bs) + ";";
      }
      xml += "\n";
    }
    xml += "</sail>";
  }
  return xml + "</sails></polars>";
}

void BM_CalcBoatSpeed(benchmark::State& state) {
  TBoatPolarsDatabase db;
  db.SetXMLText(ThreeSails());
  db.SetAutoZigZag(state.range(0) != 0);
  int i = 0;
  for (auto _ : state) {
    bool zz;
    int32_t sail;
    // Angles 0..179 and winds 2..27 kn visit every branch: zigzag, between lines, below the
    // lowest line, above the highest.
    const int twa = (i * 37) % 180;
    const double tws = 2.0 + (i * 13 % 250) * 0.1;
    benchmark::DoNotOptimize(db.CalcBoatSpeed(twa, tws, zz, sail));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcBoatSpeed)->Arg(1)->Arg(0)->ArgName("zigzag");

void BM_CalcVMC(benchmark::State& state) {
  TBoatPolarsDatabase db;
  db.SetXMLText(ThreeSails());
  int i = 0;
  for (auto _ : state) {
    double bs, course, vmc;
    benchmark::DoNotOptimize(db.CalcVMC(i % 360, 4 + i % 20, (i * 7) % 360, bs, course, vmc));
    ++i;
  }
}
BENCHMARK(BM_CalcVMC);
}  // namespace
