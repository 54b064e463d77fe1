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

  // Notes a loaded chart file once (names compared ignoring case): a document read from disk
  // already names the files the chart then loads.
  void AddChartFile(const std::string& aName);
};

// The common parser. Appends the valid objects in file order to aResult; chart entries go to
// aEntries when given (once per file name, ignoring case), else are skipped with their
// attributes. Throws EFormatError with the reader's messages; aResult is left as it was then.
void ReadChtLines(std::istream& f, TChtChart* aChart, TChtObjectList& aResult,
                  TChtFileList* aEntries);

// Writes the document: chart entries, then routes, tracks and marks, each followed by an empty
// line. aBaseDir (lower-cased) makes the chart file names relative.
void WriteNavDocument(const TChtDocument& aDoc, std::ostream& f, const std::string& aBaseDir = "");
// Raises "Error creating file " + name when the file cannot be created.
void SaveNavDesktopFile(TChtDocument& aDoc, const std::string& aFileName);
// Reads a document ("File " + name + " not found" when it cannot be opened) and distributes
// its objects: tracks, other route kinds, marks and circles; polygons and plain objects are
// dropped.
TChtDocument OpenNavDesktopFile(const std::string& aFileName, TChtChart* aChart);
TChtDocument ReadNavDocument(std::istream& f, TChtChart* aChart);
// A ".cht" vector chart: every valid object of the file (chart entries skipped).
TChtObjectList ReadVectorChartFile(const std::string& aFileName, TChtChart* aChart);

// Writes one object: its "O" line, its "A" lines and its "P" lines.
void WriteObject(const TChtObject& aObject, std::ostream& f);

}  // namespace chart
