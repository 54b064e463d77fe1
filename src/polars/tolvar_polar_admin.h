#pragma once
// The program-wide polar source: which polar source is current and the first-request loading of
// the three sources (boat polars database from XML, table calculator from CSV, point calculator
// from the point file). The boat polars database (index 0) is the source in use.
//
// Threads: configure and load on one thread (the user-interface thread) before any worker asks;
// GetPolarCalc itself is serialised, so a worker's first request cannot load twice.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "polars/polar_database.h"

class TBoatPolarsDatabase;
class TDefaultPolarCalculator;
class TMyPolarDatabaseCalculator;

class TTolvar_PolarAdmin {
 public:
  int32_t IxPolarDBselecionada() const { return fIxPolarDBselecionada; }
  // Selecting another source re-runs Update_ThePolarCalc_Interface when one is already current.
  void SetIxPolarDBselecionada(int32_t aIx);
  // 0 boat polars database, 1 table calculator, 2 point calculator: when the selected object
  // exists it becomes the current source and fOnPolarDatabaseChangeNotify is raised.
  void Update_ThePolarCalc_Interface();

  std::function<void(TTolvar_PolarAdmin* Sender)> fOnPolarDatabaseChangeNotify;

 private:
  int32_t fIxPolarDBselecionada = 0;
};

// The single administrator.
TTolvar_PolarAdmin& Tolvar_PolarAdmin();

// File names of the three sources (empty: not loaded). Used unchanged: a name without a folder is
// relative to the working folder.
struct TPolarSourceFiles {
  std::string xmlFile;    // polars.xml of the boat polars database
  std::string csvFile;    // table file of TDefaultPolarCalculator
  std::string pointFile;  // point file of TMyPolarDatabaseCalculator
};
TPolarSourceFiles& PolarSourceFiles();

// Where load failures are shown ("File x not found or error in file", "Error loading x"). The
// window ring installs a modal message box; the default writes to standard error.
void SetPolarMessageHandler(std::function<void(const std::string&)> handler);

// Runs LoadPolarSources when no source is current yet, then hands out the current source (may be
// null).
void GetPolarCalc(std::shared_ptr<IPolarDatabase>& intf);
std::shared_ptr<IPolarDatabase> GetPolarCalc();
bool IsPolarCalcAssigned();
// Creates (once) and loads the sources whose files exist, then selects the current one.
void LoadPolarSources();

// The source objects themselves (null until LoadPolarSources created them).
std::shared_ptr<TBoatPolarsDatabase> BoatPolarsDatabase();
std::shared_ptr<TDefaultPolarCalculator> DefaultPolarCalculator();
std::shared_ptr<TMyPolarDatabaseCalculator> MyPolarDatabaseCalculator();
// Forgets every source and the current one (tests, and a reload after the file changed).
void ResetPolarSources();
