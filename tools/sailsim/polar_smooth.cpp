// Smoothing of a swept polar: each curve single-peaked in the wind angle and never slower in more
// wind. The sheet search keeps the best of many runs whose sails can settle into different shapes,
// so the raw tables carry a few tenths of a knot of noise; a real boat's polar curve has one
// maximum, and in more wind a boat can always be depowered to at least the lighter wind's speed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "sweep.h"

namespace {

// Least-squares non-decreasing fit of v[from .. to) in place (pool adjacent violators).
void NonDecreasingFit(std::vector<double>& v, size_t from, size_t to) {
  struct TBlock {
    double sum;
    size_t n;
  };
  std::vector<TBlock> blocks;
  for (size_t i = from; i < to; ++i) {
    blocks.push_back({v[i], 1});
    while (blocks.size() > 1) {
      const TBlock& b = blocks.back();
      const TBlock& a = blocks[blocks.size() - 2];
      if (a.sum / a.n <= b.sum / b.n) break;
      const TBlock merged{a.sum + b.sum, a.n + b.n};
      blocks.pop_back();
      blocks.back() = merged;
    }
  }
  size_t i = from;
  for (const TBlock& b : blocks)
    for (size_t k = 0; k < b.n; ++k) v[i++] = b.sum / b.n;
}

// One maximum: non-decreasing up to the (first) highest value, non-increasing after it.
bool SinglePeak(std::vector<double>& col) {
  if (col.size() < 3) return false;
  const std::vector<double> before = col;
  const size_t p = std::max_element(col.begin(), col.end()) - col.begin();
  NonDecreasingFit(col, 0, p + 1);
  std::reverse(col.begin() + p, col.end());
  NonDecreasingFit(col, p, col.size());
  std::reverse(col.begin() + p, col.end());
  return col != before;
}

}  // namespace

// Knots of wind from which the speed at a fixed angle is concave in the wind speed.
constexpr double kConcaveFromKnots = 8.0;

void SmoothPolarTable(std::vector<std::vector<double>>& speed) {
  SmoothPolarTable(speed, std::vector<double>());
}

void SmoothPolarTable(std::vector<std::vector<double>>& speed, const std::vector<double>& tws) {
  if (speed.empty() || speed[0].empty()) return;
  const size_t nA = speed.size(), nW = speed[0].size();
  // From a moderate breeze up speed rises ever more slowly with the wind: a cell above the
  // straight line between its neighbours in wind speed is a lucky run of the sheet search, and is
  // brought down onto that line, once, from the sweep's own neighbours.
  if (tws.size() == nW) {
    const std::vector<std::vector<double>> swept = speed;
    for (size_t a = 0; a < nA; ++a)
      for (size_t w = 1; w + 1 < nW; ++w) {
        if (tws[w - 1] < kConcaveFromKnots) continue;
        const double f = (tws[w] - tws[w - 1]) / (tws[w + 1] - tws[w - 1]);
        const double chord = swept[a][w - 1] + f * (swept[a][w + 1] - swept[a][w - 1]);
        speed[a][w] = std::min(speed[a][w], chord);
      }
  }
  // The two rules pull against each other a little; a few rounds settle them, and the last
  // rule applied (more wind, never slower) always holds.
  for (int round = 0; round < 200; ++round) {
    bool changed = false;
    for (size_t w = 0; w < nW; ++w) {
      std::vector<double> col(nA);
      for (size_t a = 0; a < nA; ++a) col[a] = speed[a][w];
      if (SinglePeak(col)) {
        changed = true;
        for (size_t a = 0; a < nA; ++a) speed[a][w] = col[a];
      }
    }
    for (size_t a = 0; a < nA; ++a)
      for (size_t w = 1; w < nW; ++w)
        if (speed[a][w] < speed[a][w - 1]) {
          speed[a][w] = speed[a][w - 1];
          changed = true;
        }
    if (!changed) break;
  }
}

bool ReadSweepTSV(const std::string& text, TSweepResult& r, std::string& error) {
  r = TSweepResult();
  std::istringstream in(text);
  std::string line, name;
  bool header = false;
  std::vector<std::vector<TSweepCell>> table;
  auto finish = [&]() {
    if (!name.empty() && name != "best") {
      TBowSailType sail;
      if (!SailFromLabel(name, sail)) {
        error = "unknown sail: " + name;
        return false;
      }
      r.sails.push_back(sail);
      r.cells.push_back(table);
    }
    table.clear();
    return true;
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.rfind("# ", 0) == 0) {
      if (!finish()) return false;
      name = line.substr(2);
      header = false;
      continue;
    }
    std::istringstream cells(line);
    std::string first;
    std::getline(cells, first, '\t');
    if (name.empty()) {
      error = "a table without a \"# sail\" line";
      return false;
    }
    std::vector<double> values;
    for (std::string c; std::getline(cells, c, '\t');) {
      char* end = nullptr;
      values.push_back(std::strtod(c.c_str(), &end));
      if (end == c.c_str() || *end != '\0') {
        error = "not a number: " + c;
        return false;
      }
    }
    if (!header) {
      if (r.tws.empty()) r.tws = values;
      if (values != r.tws) {
        error = "tables with different wind speeds";
        return false;
      }
      header = true;
      continue;
    }
    if (values.size() != r.tws.size()) {
      error = "a row of " + std::to_string(values.size()) + " speeds";
      return false;
    }
    const double twa = std::strtod(first.c_str(), nullptr);
    if (r.cells.empty()) r.twa.push_back(twa);
    std::vector<TSweepCell> row(values.size());
    for (size_t w = 0; w < values.size(); ++w) row[w].speed = values[w];
    table.push_back(row);
  }
  if (!finish()) return false;
  for (const auto& t : r.cells)
    if (t.size() != r.twa.size()) {
      error = "tables with different wind angles";
      return false;
    }
  if (r.sails.empty()) error = "no sail table";
  return !r.sails.empty();
}

void SmoothSweep(TSweepResult& r) {
  for (auto& table : r.cells) {
    std::vector<std::vector<double>> speed(table.size());
    for (size_t a = 0; a < table.size(); ++a)
      for (const TSweepCell& c : table[a]) speed[a].push_back(c.speed);
    SmoothPolarTable(speed, r.tws);
    for (size_t a = 0; a < table.size(); ++a)
      for (size_t w = 0; w < table[a].size(); ++w)
        table[a][w].speed = std::round(speed[a][w] * 100.0) / 100.0;
  }
}
