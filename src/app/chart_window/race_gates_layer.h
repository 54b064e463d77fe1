#pragma once
// The race's gates over the chart: each gate a line between its buoys with its name beside it,
// the next gate to sail in its own colour, and the next gate's course and distance from the boat
// in a readout below the zoom buttons. A transparent child of the chart control (it takes no
// mouse input, and the window's overlays stay over it) that asks the main window for the race
// once a second; it redraws whenever the chart does.

#include <QLabel>
#include <QLineF>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "regatta/race_course.h"
#include "util/lat_lon.h"

class TfmxLogCarta;

// What the main window tells of the race: its key ("" when the boat is in none), the gates the
// boat holds, and the boat's position (longitude west-positive) when it has one.
struct TRaceState {
  std::string raceKey;
  std::vector<TGate> gates;
  bool haveBoat = false;
  TLatLon boat;
};

class TRaceGatesLayer : public QWidget {
 public:
  TRaceGatesLayer(TfmxLogCarta* aChart, QWidget* aPanel);

  std::function<TRaceState()> RaceSource;
  // Reads the race (RaceSource) and updates the readout and the drawing.
  void Refresh();
  // The boat crossed a gate's line: the next gate moves on at once.
  void GateCrossed(int aGateID);
  // Over the chart, the readout at (aReadoutRight, aReadoutTop) by its top right corner.
  void Place(int aReadoutRight, int aReadoutTop);

  const TRaceCourse& Course() const { return fCourse; }
  QLabel* Readout() const { return fReadout; }

  // One gate as drawn: its line in chart pixels, its name and where the name's box sits.
  struct TDrawnGate {
    QLineF line;
    QString name;
    QRectF nameBox;
    bool next = false;
  };
  std::vector<TDrawnGate> Layout() const;

  // A gate shorter than this on the screen (100 m at a chart of the ocean is a dot) is drawn
  // this long along its own direction, centred on the gate.
  static constexpr double kMinDrawnLengthPx = 14;
  static constexpr QRgb kGateColor = 0xFFFFD700;      // gold, as the gate marks
  static constexpr QRgb kNextGateColor = 0xFFFF4040;  // the gate to sail to

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void UpdateReadout();
  void PlaceReadout();
  int fReadoutRight = 0, fReadoutTop = 0;
  TfmxLogCarta* fChart;
  QLabel* fReadout;
  TRaceCourse fCourse;
  TRaceState fLast;
};
