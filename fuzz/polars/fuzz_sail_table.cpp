// The sail table text of a polars.xml sail and the .pol table importer, with their writer.
#include "fuzz_common.h"
#include "polars/pol_table_import.h"
#include "polars/zel_sail_polars.h"
#include "util/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> lines = FuzzLines(data, size);
  TZelSailPolars sail(nullptr);
  try {
    sail.LoadFromSL(lines);
  } catch (const Exception&) {
  }
  bool zz;
  int32_t s;
  for (int twa : {0, 20, 38, 90, 180}) sail.SailCalcBoatSpeed(twa, 9, zz, s);
  sail.FindAddLine(9.3);
  std::vector<std::string> out;
  sail.SaveToSL(out, true);
  TZelSailPolars pol(nullptr);
  try {
    ImportPolTable(lines, pol);
  } catch (const Exception&) {
  }
  for (const TNamedPolTable& t : SplitPolTables(lines)) {
    try {
      ImportPolTable(t.lines, pol);
    } catch (const Exception&) {
    }
  }
  return 0;
}
