#pragma once
// Chart documents: the ".nav" desktop (chart entries with the view and chart colours, routes,
// tracks, point collections, isochrone sets, marks and range circles) and the ".cht" vector
// chart (polygons and other objects of a chart layer). One line parser reads both: lines split
// at ";" into "O" (new object), "A" (attribute) and "P" (vertex) records.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chart/cht_marks.h"
#include "chart/cht_object.h"
#include "util/date_time.h"

namespace chart {

class TChtChart;

using TChtObjectList = std::vector<std::unique_ptr<TChtObject>>;

// The document file the chart window keeps in the user's data folder.
inline constexpr const char* kNavDocumentName = "tarv.nav";

struct TChtDocument {
  std::string NavDesktopFileName;
  std::vector<std::string> CHTFiles;  // loaded chart files, written as chart entries
  double LatC = 0, LonC = 0, NGLon = 0;  // the view every chart entry gets
  uint32_t fSeaColor = 0xFF000080, fGridColor = 0xFFC0C0C0;
  uint32_t fDefaultLandColor = 0xFF808000, fDefaultShoreColor = 0xFFFFFF00;
  TChtObjectList Routes;   // routes, point collections, isochrone sets
  TChtObjectList Tracks;
  TChtObjectList Objetos;  // marks and range circles
  TChtFileList Charts;     // chart entries read from the document
  // Objects the chart does not show (polygons, kinds this program does not know), each kept as
  // its lines were read and written back after the others: a save never drops them.
  std::vector<std::string> Kept;

  // Notes a loaded chart file once (names compared ignoring case): a document read from disk
  // already names the files the chart then loads.
  void AddChartFile(const std::string& aName);
};

// The common parser. Appends the valid objects in file order to aResult; chart entries go to
// aEntries when given (once per file name, ignoring case), else are skipped with their
// attributes. With aKept, polygons and objects of unknown kinds go there as their lines (else
// polygons are read into aResult and unknown kinds dropped). Throws EFormatError with the
// reader's messages (a number that is no number, a position outside the globe, a circle of no
// radius or rings); aResult is left as it was then.
void ReadChtLines(std::istream& f, TChtChart* aChart, TChtObjectList& aResult,
                  TChtFileList* aEntries, std::vector<std::string>* aKept = nullptr);

// Writes the document: chart entries, then routes, tracks and marks, each followed by an empty
// line, then the kept objects. aBaseDir (lower-cased) makes the chart file names relative.
void WriteNavDocument(const TChtDocument& aDoc, std::ostream& f, const std::string& aBaseDir = "");
// Replaces the file whole through the atomic helper (an existing file keeps its mode, a new one
// is private); raises "Error creating file " + name + ": " + why when it cannot, the old file
// left as it was.
void SaveNavDesktopFile(TChtDocument& aDoc, const std::string& aFileName);

// What reading a document file gave: no file (a first start), the document, or why the file is
// unreadable. An unreadable file is never to be written over: see MoveAsideWithDatedName.
struct TNavFileRead {
  enum TState { Missing, Read, Unreadable } State = Missing;
  TChtDocument Document;  // the file's objects when Read, else empty
  std::string Reason;     // when Unreadable: "Error in line 17: invalid point format.", ...
};
TNavFileRead ReadNavDesktopFile(const std::string& aFileName, TChtChart* aChart);
// Keeps an unreadable document (before anything is written under its name): moves it aside
// with a dated name and gives the message to show, naming the file, the reason and the new name.
// aSaveAllowed turns false when it could not be moved (a read-only folder): then nothing may be
// saved under that name in this session.
std::string SetUnreadableDocumentAside(const std::string& aFileName, const std::string& aReason,
                                       TDateTime aNow, bool& aSaveAllowed);
// The same as one call that throws: "File " + name + " not found" when missing, the reason
// when unreadable (callers name the file, as for the other readers).
TChtDocument OpenNavDesktopFile(const std::string& aFileName, TChtChart* aChart);
// Distributes the objects: tracks, other route kinds, marks and circles; polygons and unknown
// kinds are kept as read.
TChtDocument ReadNavDocument(std::istream& f, TChtChart* aChart);
// A ".cht" vector chart: every valid object of the file (chart entries skipped).
TChtObjectList ReadVectorChartFile(const std::string& aFileName, TChtChart* aChart);

// Writes one object: its "O" line, its "A" lines and its "P" lines.
void WriteObject(const TChtObject& aObject, std::ostream& f);

}  // namespace chart
