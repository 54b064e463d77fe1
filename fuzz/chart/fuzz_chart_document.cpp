// Reads arbitrary bytes as a chart document and as a vector chart. Whatever reads must write,
// read and write again to the same bytes, and a failed read must throw only the reader's errors.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "chart/cht_chart.h"
#include "chart/cht_document.h"
#include "util/errors.h"

using namespace chart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TChtChart chart;
  chart.Escala.SetSize(640, 480);
  chart.Escala.InitEscala({0, 0}, 40);
  try {
    std::istringstream in(text);
    TChtDocument d = ReadNavDocument(in, &chart);
    std::ostringstream first;
    WriteNavDocument(d, first);
    std::istringstream again(first.str());
    TChtDocument d2 = ReadNavDocument(again, &chart);
    std::ostringstream second;
    WriteNavDocument(d2, second);
    if (first.str() != second.str()) __builtin_trap();
  } catch (const Exception&) {
  }
  try {
    std::istringstream in(text);
    TChtObjectList list;
    ReadChtLines(in, &chart, list, nullptr);
  } catch (const Exception&) {
  }
  return 0;
}
