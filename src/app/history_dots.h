#pragma once
// Which items of the boat's once-a-second position history the sail view draws, and how big:
// growing dots for the last 30 s, then sparser full-size dots up to an hour back.

// For an item `ageSeconds` old at `index` in the history: false when it is not drawn; otherwise
// true with its weight q (the dot's radius is 1.7 q + 0.3 m).
bool HistoryDotWeight(double ageSeconds, int index, double& q);
// At most this many dots a frame, newest first.
inline constexpr int kMaxHistoryDots = 121;
// Items older than this are never drawn (the walk back through the history stops there).
inline constexpr double kHistoryDotMaxAge = 3600;
