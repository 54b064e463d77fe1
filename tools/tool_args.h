#pragma once
// The argument helpers the command-line tools share: the usage exit, number arguments with their
// messages, and the value that follows an option. A bad argument ends the tool with status 2.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "util/number_format.h"

namespace tool_args {

// Prints the tool's usage text to standard error and exits with status 2.
[[noreturn]] inline void UsageExit(const char* usage) {
  std::cerr << usage;
  std::exit(2);
}

// A number argument; exits 2 with "not a number: <s>" otherwise.
inline double Number(const std::string& s) {
  double v;
  if (!TryStrToFloat(s, v)) {
    std::cerr << "not a number: " << s << "\n";
    std::exit(2);
  }
  return v;
}

// A number argument within lo..hi; exits 2 naming the argument (`what`) otherwise.
inline double NumberIn(const std::string& s, const char* what, double lo, double hi) {
  const double v = Number(s);
  if (v < lo || v > hi) {
    std::cerr << what << " out of range " << FloatToStr(lo) << ".." << FloatToStr(hi) << ": " << s
              << "\n";
    std::exit(2);
  }
  return v;
}

// The argument after the option at i, moving i onto it; without one, onMissing() is called (it
// must not return: it exits or throws).
template <class OnMissing>
const char* NextArg(int argc, char** argv, int& i, OnMissing onMissing) {
  if (i + 1 >= argc) onMissing();
  return argv[++i];
}
template <class OnMissing>
const std::string& NextArg(const std::vector<std::string>& args, size_t& i, OnMissing onMissing) {
  if (i + 1 >= args.size()) onMissing();
  return args[++i];
}

// A tool of commands ("tool COMMAND ARGS..."): runs the command argv[1] names with the arguments
// after it and returns its status; "<tool>: <what>" and 1 when it throws; the usage exit for no
// command or an unknown one.
using TCommand = int (*)(const std::vector<std::string>& args);
inline int RunCommand(int argc, char** argv, const char* tool, const char* usage,
                      std::initializer_list<std::pair<const char*, TCommand>> commands) {
  if (argc < 2) UsageExit(usage);
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    for (const auto& [name, run] : commands)
      if (command == name) return run(args);
  } catch (const std::exception& e) {
    std::cerr << tool << ": " << e.what() << "\n";
    return 1;
  }
  UsageExit(usage);
}

}  // namespace tool_args
