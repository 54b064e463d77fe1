// polars.xml text into the database, then every query and a write and re-read of the result.
#include <string>

#include "fuzz_common.h"
#include "polars/boat_polars_database.h"
#include "util/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBoatPolarsDatabase db;
  try {
    if (!db.SetXMLText(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  } catch (const Exception&) {
    return 0;
  }
  bool zz, sub;
  int32_t sail;
  double bs, course, vmc;
  for (int twa : {-10, 0, 20, 45, 90, 179, 200})
    for (double tws : {0.0, 3.0, 12.0, 80.0}) {
      db.CalcBoatSpeed(twa, tws, zz, sail);
      db.CalcBoatSpeedWithSail(twa, tws, 1, zz, sub);
    }
  db.CalcVMC(90, 10, 45, bs, course, vmc);
  TVMCSensibilityList list;
  db.CalcVMCSensibilityAnalysis(90, 10, 45, 3, list);
  int c = 100;
  db.SnapCourseToPolarVertice(270, c);
  db.WindAngleForMaximumSpeed(10);
  db.FindAddLine(7.5);
  std::vector<std::string> xml;
  db.GetXMLText(xml);
  TBoatPolarsDatabase back;
  try {
    back.SetXMLText(xml);
  } catch (const Exception&) {
  }
  return 0;
}
