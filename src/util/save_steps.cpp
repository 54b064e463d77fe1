/*
 * Runs the steps in order and turns what each one throws into a failure line, so the next still
 * runs.
 */
#include "util/save_steps.h"

#include <exception>

std::vector<std::string> RunEverySave(const std::vector<TSaveStep>& aSteps) {
  std::vector<std::string> failed;
  for (const TSaveStep& step : aSteps) {
    std::string why;
    try {
      why = step.Save();
    } catch (const std::exception& e) {
      why = e.what();
      // Empty means saved, so a wordless exception needs a text.
      if (why.empty()) why = "failed";
    } catch (...) {
      why = "failed";
    }
    if (!why.empty()) failed.push_back(step.What + ": " + why);
  }
  return failed;
}
