// The table file (CSV) and the point file of the two table calculators.
#include "fuzz_common.h"
#include "polars/log_polar_calc.h"
#include "util/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> lines = FuzzLines(data, size);
  TDefaultPolarCalculator table;
  try {
    table.LoadFromSL(lines);
  } catch (const Exception&) {
  }
  TMyPolarDatabaseCalculator points;
  points.LoadFromSL(lines);
  bool zz;
  int32_t sail;
  double bs, course, vmc;
  for (TLogPolarCalc* calc :
       {static_cast<TLogPolarCalc*>(&table), static_cast<TLogPolarCalc*>(&points)}) {
    for (int twa : {0, 10, 30, 90, 180}) calc->CalcBoatSpeed(twa, 8, zz, sail);
    calc->CalcVMC(0, 8, 45, bs, course, vmc);
    TVMCSensibilityList list;
    calc->CalcVMCSensibilityAnalysis(0, 8, 45, 2, list);
    calc->WindAngleForMaximumSpeed(8);
  }
  points.SaveToSL();
  return 0;
}
