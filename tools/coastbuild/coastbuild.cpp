// coastbuild: makes the three GSHHS release-2 coastline files from the GSHHG shorelines that GMT
// ships, and reads built files back to answer land or sea at given positions.
//
//   coastbuild build [--gmt PROGRAM] [--resolutions hil] OUTPUT_FOLDER
//   coastbuild check [--unfiltered] DATA_FOLDER [LAT LON]...
//
// build asks GMT for every shoreline piece of a resolution (`gmt coast -M -W`, pieces cut at its
// bin edges), joins the pieces into rings and writes gshhs_<r>.b. Antarctica comes twice, as GMT
// has it: its ice front (level 5) and its grounding line (level 6).
// check prints, per position (latitude north, longitude WEST-positive, degrees; read from stdin,
// one pair a line, when none is given), "land" or "sea" for the high, intermediate and low
// files. It sees what the chart sees: lakes of 100 km² or less are dropped; --unfiltered keeps
// them.

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/coast_land_check.h"
#include "chart/coastline_set.h"
#include "coast_joiner.h"
#include "gshhs_writer.h"
#include "util/errors.h"

namespace {

int Usage() {
  std::cerr << "usage: coastbuild build [--gmt PROGRAM] [--resolutions hil] OUTPUT_FOLDER\n"
               "       coastbuild check [--unfiltered] DATA_FOLDER [LAT LON]...\n";
  return 2;
}

double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs GMT and reads its shoreline pieces. Antarctica as its ice front (+ai) or its grounding
// line (+ag).
std::vector<TShorePiece> ReadGmtPieces(const std::string& gmt, char resolution,
                                       const char* antarctica) {
  const std::string command = "'" + gmt + "' coast -Rd -D" + resolution + " -W -M -A0+a" +
                              antarctica + " --FORMAT_FLOAT_OUT=%.7f";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw EInOutError("Cannot run \"" + command + "\": " + std::strerror(errno));
  std::vector<TShorePiece> pieces;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    if (line[0] == '>') {
      TShorePiece piece;
      const char* level = std::strstr(line, "Level");
      piece.Level = level ? std::atoi(level + 5) : 1;
      pieces.push_back(std::move(piece));
      continue;
    }
    if (pieces.empty()) continue;
    char* end = nullptr;
    const double x = std::strtod(line, &end);
    if (end == line) continue;
    char* end2 = nullptr;
    const double y = std::strtod(end, &end2);
    if (end2 == end) continue;
    TMicroPoint p{std::llround(x * 1e6), std::llround(y * 1e6)};
    std::vector<TMicroPoint>& pts = pieces.back().Points;
    if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
  }
  const int status = pclose(pipe);
  if (status != 0 || pieces.empty()) {
    throw EInOutError("\"" + command + "\" failed (status " + std::to_string(status) +
                      "); is GMT with its GSHHG data installed?");
  }
  return pieces;
}

int Build(int argc, char** argv) {
  std::string gmt = "gmt", resolutions = "hil", out;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--gmt" && i + 1 < argc) {
      gmt = argv[++i];
    } else if (a == "--resolutions" && i + 1 < argc) {
      resolutions = argv[++i];
    } else if (out.empty() && a.rfind("--", 0) != 0) {
      out = a;
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();
  mkdir(out.c_str(), 0755);
  // GMT leaves a history file in the current folder unless it has a folder of its own.
  char gmtTmp[] = "/tmp/coastbuild-XXXXXX";
  if (mkdtemp(gmtTmp)) setenv("GMT_TMPDIR", gmtTmp, 1);
  struct TRemoveTmp {
    const char* dir;
    ~TRemoveTmp() {
      std::remove((std::string(dir) + "/gmt.history").c_str());
      rmdir(dir);
    }
  } removeTmp{gmtTmp};
  for (char r : resolutions) {
    if (r != 'h' && r != 'i' && r != 'l') return Usage();
    const auto t0 = std::chrono::steady_clock::now();
    const std::string path = out + "/gshhs_" + r + ".b";
    std::cout << "gshhs_" << r << ".b: reading GMT shorelines..." << std::flush;
    TJoinStats join;
    std::vector<TShoreRing> rings = JoinShorePieces(ReadGmtPieces(gmt, r, "i"), join);
    // Antarctica's ice front becomes level 5.
    for (TShoreRing& ring : rings)
      if (ring.Circumpolar) ring.Level = 5;
    std::cout << " grounding line..." << std::flush;
    TJoinStats joinGround;
    for (TShoreRing& ring : JoinShorePieces(ReadGmtPieces(gmt, r, "g"), joinGround)) {
      if (!ring.Circumpolar) continue;
      ring.Level = 6;
      rings.push_back(std::move(ring));
    }
    std::cout << " writing..." << std::flush;
    const TGSHHSWriteStats written = WriteGSHHSFile(path, rings);
    std::cout << " " << written.Polygons << " polygons, " << written.Points << " points, "
              << written.Bytes / 1e6 << " MB (" << join.Pieces << " pieces joined, "
              << join.UnmatchedEnds << " unmatched ends) in " << SecondsSince(t0) << " s\n";
    if (join.Circumpolar != 1) {
      std::cerr << "warning: " << join.Circumpolar << " rings round the pole (expected 1)\n";
    }
  }
  return 0;
}

int Check(int argc, char** argv) {
  bool unfiltered = false;
  std::string folder;
  std::vector<double> values;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--unfiltered") {
      unfiltered = true;
    } else if (folder.empty()) {
      folder = a;
    } else {
      char* end = nullptr;
      values.push_back(std::strtod(argv[i], &end));
      if (*end != 0 || end == argv[i]) return Usage();
    }
  }
  if (folder.empty() || values.size() % 2 != 0) return Usage();
  std::vector<std::unique_ptr<TCoastLandTest>> tests;
  for (TCoastResolution r : {crHigh, crIntermediate, crLow}) {
    auto list = std::make_shared<TCoastline>();
    TGSHHSReader reader;
    reader.KeepEveryLevel = unfiltered;
    try {
      reader.DecodeGSHHSdata(folder + "/" + CoastlineFileName(r), *list);
    } catch (const Exception& e) {
      std::cerr << e.Message() << "\n";
      return 1;
    }
    tests.push_back(std::make_unique<TCoastLandTest>(std::move(list)));
  }
  // A place off the globe has no answer: "sea" for latitude 91 or nan was a lie.
  int status = 0;
  auto answer = [&](double lat, double lon) {
    if (!(std::fabs(lat) <= 90 && std::fabs(lon) <= 360)) {
      std::cerr << lat << " " << lon << ": not a position (latitude -90..90, longitude -360..360)\n";
      status = 1;
      return;
    }
    std::cout << lat << " " << lon;
    for (const auto& t : tests) std::cout << (t->IsLand(lat, lon) ? " land" : " sea");
    std::cout << "\n";
  };
  if (values.empty()) {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream in(line);
      double lat, lon;
      if (in >> lat >> lon) answer(lat, lon);
    }
  } else {
    for (size_t i = 0; i < values.size(); i += 2) answer(values[i], values[i + 1]);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  try {
    if (mode == "build") return Build(argc, argv);
    if (mode == "check") return Check(argc, argv);
  } catch (const Exception& e) {
    std::cerr << "\ncoastbuild: " << e.Message() << "\n";
    return 1;
  }
  return Usage();
}
