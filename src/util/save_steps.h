#pragma once
// The saves a program makes when it quits: each one runs whatever the others did, and none
// ends the program. What failed comes back, one line a save, for the user to see.

#include <functional>
#include <string>
#include <vector>

struct TSaveStep {
  std::string What;                   // "window state", "chart document", ...
  std::function<std::string()> Save;  // "" when saved, else why not; may throw instead
};

// "<What>: <why>" for each save that failed or threw, in order.
std::vector<std::string> RunEverySave(const std::vector<TSaveStep>& aSteps);
