/*
 * Holds the program's polar sources in one static record and hands out the current one. The first
 * GetPolarCalc finds no current source and runs LoadPolarSources, which creates the objects, fills
 * them from the configured files and lets the administrator pick one by index. Later calls return
 * that pointer until another index is selected or ResetPolarSources empties the record. One mutex
 * guards the source pointers; the file names, the message handler and the selected index are
 * accessed without it, so they must be set before workers start.
 */
#include "polars/tolvar_polar_admin.h"

#include <filesystem>
#include <iostream>
#include <mutex>

#include "polars/boat_polars_database.h"
#include "polars/log_polar_calc.h"

namespace {
struct TPolarSources {
  // Recursive because GetPolarCalc keeps it locked while LoadPolarSources and
  // Update_ThePolarCalc_Interface lock it again on the same thread; a plain mutex would deadlock
  // there.
  std::recursive_mutex mutex;
  TPolarSourceFiles files;
  std::function<void(const std::string&)> message;
  std::shared_ptr<TBoatPolarsDatabase> boatDB;
  std::shared_ptr<TDefaultPolarCalculator> tableCalc;
  std::shared_ptr<TMyPolarDatabaseCalculator> pointCalc;
  std::shared_ptr<IPolarDatabase> current;
};

TPolarSources& Sources() {
  static TPolarSources sources;
  return sources;
}

void ShowMessage(const std::string& text) {
  if (Sources().message)
    Sources().message(text);
  else
    std::cerr << text << '\n';
}

bool FileExists(const std::string& name) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing. A folder also
  // gives false, since only regular files count.
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

std::string NameWithoutFolder(const std::string& name) {
  return std::filesystem::path(name).filename().string();
}
}  // namespace

TTolvar_PolarAdmin& Tolvar_PolarAdmin() {
  static TTolvar_PolarAdmin admin;
  return admin;
}

void TTolvar_PolarAdmin::SetIxPolarDBselecionada(int32_t aIx) {
  if (aIx == fIxPolarDBselecionada) return;
  fIxPolarDBselecionada = aIx;
  // Before the first load only the index is recorded; LoadPolarSources applies it when it selects
  // the source.
  if (IsPolarCalcAssigned()) Update_ThePolarCalc_Interface();
}

void TTolvar_PolarAdmin::Update_ThePolarCalc_Interface() {
  TPolarSources& s = Sources();
  std::shared_ptr<IPolarDatabase> selected;
  {
    std::lock_guard lock(s.mutex);
    switch (fIxPolarDBselecionada) {
      case 0:
        selected = s.boatDB;
        break;
      case 1:
        selected = s.tableCalc;
        break;
      case 2:
        selected = s.pointCalc;
        break;
      default:
        break;
    }
    // An index outside 0..2, or a source not yet created, leaves the previous current source in
    // place and raises no notification.
    if (!selected) return;
    s.current = selected;
  }
  // Called after this method's own lock is released and after current is set, so a handler that
  // calls GetPolarCalc gets the new source. During a first request the caller's outer lock is
  // still held.
  if (fOnPolarDatabaseChangeNotify) fOnPolarDatabaseChangeNotify(this);
}

TPolarSourceFiles& PolarSourceFiles() { return Sources().files; }

void SetPolarMessageHandler(std::function<void(const std::string&)> handler) {
  Sources().message = std::move(handler);
}

void LoadPolarSources() {
  TPolarSources& s = Sources();
  {
    std::lock_guard lock(s.mutex);
    // Existing objects are kept and loaded again in place, so pointers handed out earlier see the
    // reloaded data.
    if (!s.boatDB) s.boatDB = std::make_shared<TBoatPolarsDatabase>();
    if (!s.tableCalc) s.tableCalc = std::make_shared<TDefaultPolarCalculator>();
    if (!s.pointCalc) s.pointCalc = std::make_shared<TMyPolarDatabaseCalculator>();

    const std::string& xml = s.files.xmlFile;
    std::error_code ec;
    // A path that exists but is no regular file gets its own message, while a missing file is
    // passed over silently.
    if (!xml.empty() && std::filesystem::exists(xml, ec) && !FileExists(xml))
      ShowMessage("Error loading " + xml + ": it is not a file (a folder or a device?)");
    if (FileExists(xml)) {
      bool ok = false;
      std::string why;
      try {
        ok = s.boatDB->LoadFromXML(xml);
        why = s.boatDB->LastError();
      } catch (const std::exception& e) {
        why = e.what();
      }
      // Both ways of failing end here: a false result with LastError, or an exception with its
      // text. Loading then goes on with the other sources.
      if (!ok) ShowMessage("Error loading " + xml + ": " + why);
    }
    const std::string& csv = s.files.csvFile;
    if (FileExists(csv)) {
      try {
        s.tableCalc->LoadFromCSV(csv);
        s.tableCalc->fPolarDBDescription = NameWithoutFolder(csv);
      } catch (const std::exception&) {
        ShowMessage("File " + csv + " not found or error in file");
      }
    }
    const std::string& pts = s.files.pointFile;
    if (FileExists(pts)) {
      bool ok = false;
      try {
        ok = s.pointCalc->LoadFromFile(pts);
      } catch (const std::exception&) {
        ok = false;
      }
      if (ok)
        s.pointCalc->fPolarDBDescription = NameWithoutFolder(pts);
      else
        ShowMessage("Error loading " + pts);
    }
  }
  Tolvar_PolarAdmin().Update_ThePolarCalc_Interface();
}

void GetPolarCalc(std::shared_ptr<IPolarDatabase>& intf) {
  TPolarSources& s = Sources();
  std::lock_guard lock(s.mutex);
  if (!s.current) LoadPolarSources();
  intf = s.current;
}

std::shared_ptr<IPolarDatabase> GetPolarCalc() {
  std::shared_ptr<IPolarDatabase> intf;
  GetPolarCalc(intf);
  return intf;
}

bool IsPolarCalcAssigned() {
  std::lock_guard lock(Sources().mutex);
  return Sources().current != nullptr;
}

std::shared_ptr<TBoatPolarsDatabase> BoatPolarsDatabase() {
  std::lock_guard lock(Sources().mutex);
  return Sources().boatDB;
}
std::shared_ptr<TDefaultPolarCalculator> DefaultPolarCalculator() {
  std::lock_guard lock(Sources().mutex);
  return Sources().tableCalc;
}
std::shared_ptr<TMyPolarDatabaseCalculator> MyPolarDatabaseCalculator() {
  std::lock_guard lock(Sources().mutex);
  return Sources().pointCalc;
}

void ResetPolarSources() {
  TPolarSources& s = Sources();
  std::lock_guard lock(s.mutex);
  // Only the record's references are dropped; a caller that still holds a shared_ptr keeps its old
  // object. File names, handler and selected index stay, so the next GetPolarCalc loads afresh
  // with them.
  s.boatDB.reset();
  s.tableCalc.reset();
  s.pointCalc.reset();
  s.current.reset();
}
