// The name=value answers of login, registration, enrolment and position report: the reader, the
// competitors' boat lines and the four checks on arbitrary text. With the first byte odd, a
// valid "ss=" line is appended so that the whole-answer check can also succeed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_deployment.h"
#include "regatta/tarv_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const TRegattaSettings& s = FuzzSettings();
  if (data[0] & 1) {
    try {
      text += "\r\nss=" + SignWholeAnswer(s, FuzzServer(), SplitAnswerLines(text)) + "\r\n";
    } catch (const Exception&) {
      // A character above 255 cannot be signed: the check below then simply fails.
    }
  }
  const TNameValueAnswer a(text);
  a.IsOk();
  a.FloatValue("lat", 0);
  a.IntValue("coins", 0);
  ReadAnswerDateTime(a.Value("tstart"));
  ReadCompetitors(a);
  CheckTokenSignature(s, a.Value("tok"), a.Value("ts"));
  CheckWholeAnswer(s, a.Lines(), a.Value("ss"));
  CheckPositionReportAnswer(s, FuzzSession(), text);
  return 0;
}
