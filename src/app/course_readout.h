#pragma once
// The course readout at the top centre, straight on the sail view: the compass tape, the course
// under it with the heel angle and its indicator, and the time and position line. Its widgets
// are the window's children, placed one by one (no panel behind them hides the sea).

#include <QLabel>

#include "app/compass_control.h"
#include "app/heel_indicator.h"

class TSailboat;
struct TSailboatPositionReference;

class TCourseReadout {
 public:
  explicit TCourseReadout(QWidget* window);

  // Every moving frame: the tape on the boat's course, the heel.
  void ShowCourseAndHeel(const TSailboat& b);
  // With the instrument labels: the course text (as the instrument strip shows it) and the
  // time and position line (hidden when the position option is off).
  void ShowCourseText(const QString& text);
  void ShowTimeAndPosition(bool shown, const TSailboatPositionReference& r);
  // At the top centre of a window W wide, or below the tool bar when the window is too narrow
  // for both (toolbarLeft, toolbarHeight: where the tool bar stands).
  void Place(int W, int toolbarLeft, int toolbarHeight);
  // Over the sail view (the heel indicator stays where it was stacked).
  void Raise();

  QLabel* TimeAndPosLabel() const { return labTimeAndPos; }

 private:
  TfmxCompassControl* compass;
  QLabel *labCOG2, *labHeelAngle, *labTimeAndPos;
  THeelIndicator* imgHeel;
};
