#pragma once
// What a tack and a gybe cost a boat: seconds lost against sailing straight on, from the root
// attributes tackpenalty="SECONDS" and gybepenalty="SECONDS" of a polars file, or these defaults
// when a file has none. The defaults are our physics boat's, measured with the headless simulator
// (sailsim --penalties: the mean over 6, 10, 15 and 20 kn of wind; a tack loses 5 to 16 s).

inline constexpr double kDefaultTackPenaltySeconds = 10.0;
inline constexpr double kDefaultGybePenaltySeconds = 10.0;
// A longer stop than this is not a manoeuvre: a file that says so is refused.
inline constexpr double kMaxManoeuvrePenaltySeconds = 3600.0;

struct TManoeuvrePenalty {
  double fTackSeconds = kDefaultTackPenaltySeconds;
  double fGybeSeconds = kDefaultGybePenaltySeconds;
};
