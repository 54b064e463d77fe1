// polartool: converts the polar tables other routing tools exchange into our polars.xml, lists a
// polars.xml and asks it for boat speeds.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "polars/boat_polars_database.h"
#include "polars/pol_table_import.h"
#include "polars/zel_sail_polars.h"
#include "tools/tool_args.h"
#include "util/errors.h"
#include "util/number_format.h"

namespace {
const char* kUsage =
    "usage:\n"
    "  polartool import --out polars.xml [--boat NAME] [--append] [--tack-penalty S]\n"
    "                   [--gybe-penalty S] TABLE.pol[=NAME[:ID]]...\n"
    "      one sail per table (tab- or blank-separated: first row wind speeds, first column\n"
    "      wind angles); a file may hold several tables, each after a \"# sailname\" line\n"
    "      (a table named \"best\" is skipped); a lone table is named after the file unless\n"
    "      NAME is given; --tack-penalty and --gybe-penalty store the seconds a tack and a\n"
    "      gybe cost the boat (the router charges them)\n"
    "  polartool list polars.xml\n"
    "  polartool speed polars.xml TWA TWS [--sail ID] [--no-zigzag]\n"
    "  polartool table polars.xml [TWS...]      boat speeds of the best sail, TWA by TWS\n";

[[noreturn]] void Usage() { tool_args::UsageExit(kUsage); }

using tool_args::Number;
using tool_args::NumberIn;

// Reads a polars.xml; a file that cannot answer a boat speed (no sail with a table) is refused,
// so no command prints an empty boat or 0 knots for a bad file.
void Load(TBoatPolarsDatabase& db, const std::string& file, bool needSpeeds = true) {
  try {
    if (!db.LoadFromXML(file)) throw EFormatError(file + ": " + db.LastError());
  } catch (const EFormatError& e) {
    if (e.Message().rfind(file + ": ", 0) == 0) throw;
    throw EFormatError(file + ": " + e.Message());
  }
  if (!needSpeeds) return;
  for (int i = 0; i < db.SailCount(); ++i) {
    const TZelSailPolars& s = *db.SailPolars(i);
    if (s.Count() > 0 && s.Line(0)->Count() > 0) return;
  }
  throw EFormatError(file + ": no sail has a polar table");
}

// The name and id of a sail called `name` in a table: the shared vocabulary (Jib 1, Spi 2,
// Jib2 4, Gen 8, CZ 16, LSpi 32, HSpi 64, with the simulator's "genoa" and "spinnaker"); any
// other sail gets the next free bit from 128 up.
std::pair<std::string, int32_t> SailNameId(const std::string& name, const std::set<int32_t>& used) {
  const std::tuple<const char*, const char*, int32_t> known[] = {
      {"jib", "Jib", 1},   {"spi", "Spi", 2},    {"spinnaker", "Spi", 2},
      {"jib2", "Jib2", 4}, {"gen", "Gen", 8},    {"genoa", "Gen", 8},
      {"cz", "CZ", 16},    {"lspi", "LSpi", 32}, {"hspi", "HSpi", 64}};
  for (const auto& [alias, canonical, id] : known)
    if (SameText(name, alias) && !used.count(id)) return {canonical, id};
  for (int32_t id = 128; id < (1 << 30); id <<= 1)
    if (!used.count(id)) return {name, id};
  return {name, 0};
}

int Import(const std::vector<std::string>& args) {
  std::string out, boat;
  bool append = false;
  double tackPenalty = -1.0, gybePenalty = -1.0;
  std::vector<std::string> tables;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size())
      out = args[++i];
    else if (args[i] == "--boat" && i + 1 < args.size())
      boat = args[++i];
    else if (args[i] == "--append")
      append = true;
    else if (args[i] == "--tack-penalty" && i + 1 < args.size())
      tackPenalty = NumberIn(args[++i], "--tack-penalty", 0.0, kMaxManoeuvrePenaltySeconds);
    else if (args[i] == "--gybe-penalty" && i + 1 < args.size())
      gybePenalty = NumberIn(args[++i], "--gybe-penalty", 0.0, kMaxManoeuvrePenaltySeconds);
    else if (!args[i].empty() && args[i][0] == '-')
      Usage();
    else
      tables.push_back(args[i]);
  }
  if (out.empty() || tables.empty()) Usage();
  TBoatPolarsDatabase db;
  if (append && std::filesystem::exists(out)) Load(db, out, false);
  if (!boat.empty()) db.SetBoatname(boat);
  if (tackPenalty >= 0.0) db.fTackPenaltySeconds = tackPenalty;
  if (gybePenalty >= 0.0) db.fGybePenaltySeconds = gybePenalty;
  std::set<int32_t> used;
  for (int i = 0; i < db.SailCount(); ++i) used.insert(db.SailPolars(i)->SailNumber);
  for (const std::string& argument : tables) {
    std::string file = argument, name, id;
    const size_t eq = argument.find('=');
    if (eq != std::string::npos) {
      file = argument.substr(0, eq);
      name = argument.substr(eq + 1);
      const size_t colon = name.find(':');
      if (colon != std::string::npos) {
        id = name.substr(colon + 1);
        name = name.substr(0, colon);
      }
    }
    const std::vector<TNamedPolTable> parts = SplitPolTables(ReadPolFile(file));
    if (parts.empty()) throw EFormatError(file + ": no polar table");
    for (const TNamedPolTable& part : parts) {
      // The simulator's sweep adds the best of its sails: the merged sail is that already.
      if (parts.size() > 1 && SameText(part.name, "best")) continue;
      std::string sailName = !name.empty() && parts.size() == 1 ? name : part.name;
      if (sailName.empty()) sailName = std::filesystem::path(file).stem().string();
      auto sail = std::make_unique<TZelSailPolars>(&db);
      if (!id.empty() && parts.size() == 1) {
        sail->Sailname = sailName;
        sail->SailNumber = static_cast<int32_t>(NumberIn(id, "sail id", 0, 1 << 30));
      } else {
        std::tie(sail->Sailname, sail->SailNumber) = SailNameId(sailName, used);
      }
      if (used.count(sail->SailNumber))
        throw EFormatError("sail id " + std::to_string(sail->SailNumber) + " is used twice");
      used.insert(sail->SailNumber);
      try {
        ImportPolTable(part.lines, *sail);
      } catch (const Exception& e) {
        throw EFormatError(file + " (" + sail->Sailname + "): " + e.Message());
      }
      std::cerr << file << ": sail \"" << sail->Sailname << "\" id " << sail->SailNumber << ", "
                << sail->Count() << " wind speeds, " << sail->Line(0)->Count() << " angles\n";
      db.AddSail(std::move(sail));
    }
  }
  db.UpdateMergedSail();
  db.SaveToXML(out);
  std::cerr << "wrote " << out << " (" << db.SailCount() << " sails)\n";
  return 0;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) Usage();
  TBoatPolarsDatabase db;
  Load(db, args[0]);
  std::cout << "boat: " << db.Boatname() << "\n";
  for (int i = 0; i < db.SailCount(); ++i) {
    const TZelSailPolars& s = *db.SailPolars(i);
    std::cout << "sail " << s.SailNumber << " \"" << s.Sailname << "\""
              << (s.Visible() ? "" : " (hidden)") << ": " << s.Count() << " lines";
    if (s.Count() > 0) {
      std::cout << ", wind " << FloatToStr(s.Line(0)->WindSpeed) << ".."
                << FloatToStr(s.Line(s.Count() - 1)->WindSpeed) << " kn, " << s.Line(0)->Count()
                << " angles, max " << FormatFloat(s.GetMaxBoatSpeed(), 2) << " kn";
    }
    std::cout << "\n";
  }
  std::cout << "max boat speed: " << FormatFloat(db.getMaxBoatspeed(), 2) << " kn\n";
  const TManoeuvrePenalty penalty = db.ManoeuvrePenalty();
  std::cout << "tack penalty: " << FloatToStr(penalty.fTackSeconds) << " s"
            << (db.fTackPenaltySeconds < 0 ? " (default)" : "") << ", gybe penalty: "
            << FloatToStr(penalty.fGybeSeconds) << " s"
            << (db.fGybePenaltySeconds < 0 ? " (default)" : "") << "\n";
  return 0;
}

int Speed(const std::vector<std::string>& args) {
  if (args.size() < 3) Usage();
  TBoatPolarsDatabase db;
  Load(db, args[0]);
  const int twa = static_cast<int>(NumberIn(args[1], "TWA", 0, 180));
  const double tws = NumberIn(args[2], "TWS", 0, kMaxPolarWindSpeed);
  int32_t sailWanted = -1;
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--no-zigzag")
      db.SetAutoZigZag(false);
    else if (args[i] == "--sail" && i + 1 < args.size())
      sailWanted = static_cast<int32_t>(NumberIn(args[++i], "sail id", 0, 1 << 30));
    else
      Usage();
  }
  bool zigzag = false;
  if (sailWanted >= 0) {
    // A sail the file does not have answered "speed 0.000 kn with ?".
    bool known = false;
    std::string ids;
    for (int i = 0; i < db.SailCount(); ++i) {
      known = known || db.SailPolars(i)->SailNumber == sailWanted;
      ids += (i ? ", " : "") + std::to_string(db.SailPolars(i)->SailNumber);
    }
    if (!known) {
      std::cerr << "no sail with id " << sailWanted << " in " << args[0] << " (its sails: " << ids << ")\n";
      std::exit(2);
    }
    bool sub = false;
    const double bs = db.CalcBoatSpeedWithSail(twa, tws, sailWanted, zigzag, sub);
    std::cout << "speed " << FormatFloat(bs, 3) << " kn with " << db.SailNumber2SailName(sailWanted)
              << (zigzag ? " (zigzag)" : "") << (sub ? ", another sail is faster" : "") << "\n";
  } else {
    int32_t sail = 0;
    const double bs = db.CalcBoatSpeed(twa, tws, zigzag, sail);
    std::cout << "speed " << FormatFloat(bs, 3) << " kn, sail " << sail << " \""
              << db.SailNumber2SailName(sail) << "\"" << (zigzag ? " (zigzag)" : "") << "\n";
  }
  return 0;
}

int Table(const std::vector<std::string>& args) {
  if (args.empty()) Usage();
  TBoatPolarsDatabase db;
  Load(db, args[0]);
  std::vector<double> speeds;
  for (size_t i = 1; i < args.size(); ++i)
    speeds.push_back(NumberIn(args[i], "TWS", 0, kMaxPolarWindSpeed));
  if (speeds.empty()) speeds = {4, 6, 8, 10, 12, 16, 20, 25};
  std::cout << "TWA\\TWS";
  for (double ws : speeds) std::cout << "\t" << FloatToStr(ws);
  std::cout << "\n";
  for (int twa = 30; twa <= 180; twa += 10) {
    std::cout << twa;
    for (double ws : speeds) {
      bool zz;
      int32_t sail;
      std::cout << "\t" << FormatFloat(db.CalcBoatSpeed(twa, ws, zz, sail), 2);
    }
    std::cout << "\n";
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  return tool_args::RunCommand(
      argc, argv, "polartool", kUsage,
      {{"import", Import}, {"list", List}, {"speed", Speed}, {"table", Table}});
}
