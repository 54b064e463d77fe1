#pragma once
// The control panel at the bottom: the instrument strip on top (speed, course, wind angle, boom,
// and the button that slides the panel), which stays in view when the panel slides down, and
// below it the rudder and sheet bars with their rope pictures, the bow sail choice, the outhaul
// and the autopilot. The window says what the controls do to the boat and tells the panel what
// to show.

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <functional>

#include "app/image_sequence.h"

class TSailboat;

// A sheet's rope picture sliding with its track bar; Left() is the picture's left position.
class TRopePicture : public QWidget {
 public:
  TRopePicture(QWidget* parent, const QPixmap& picture);
  double Left() const { return fLeft; }
  void SetLeft(double left);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPixmap fPicture;
  double fLeft = 0;
};

class TControlPanel final : public QFrame {
 public:
  explicit TControlPanel(QWidget* parent);

  // The controls' events: the bars' new values, a bow sail button (0 jib, 1 genoa,
  // 2 spinnaker, 3 main only), an outhaul key ('M', 'N'), the autopilot switch and its course
  // buttons (-1, +1), and the instrument strip's slide button.
  std::function<void()> OnRudder, OnJibSheet, OnMainSheet, OnAutopilotSwitch, OnToggle;
  std::function<void(int tag)> OnSail, OnAutopilotCourse;
  std::function<void(char key)> OnOuthaul;

  // --- The instrument strip
  void ShowInstruments(const TSailboat& b);
  QLabel* CourseLabel() const { return labCOG; }
  int StripHeight() const;
  QWidget* Strip() const;
  QWidget* Controls() const;

  // --- Sliding: open (the whole panel in view) or down to the strip
  void SlideOpen(bool open, int viewHeight);
  // Where the panel stands (open or down) in a view of this height.
  int TopFor(bool open, int viewHeight) const;
  bool IsOpen(int viewHeight) const { return y() < viewHeight - StripHeight(); }

  // --- Bars (0..100)
  QSlider* RudderBar() const { return trackbarRudder; }
  QSlider* JibSheetBar() const { return trackbarJibSheet; }
  QSlider* MainSheetBar() const { return trackbarMainSheet; }
  void ShowRudderValue(int v);
  void ShowJibValue(int v);
  void ShowMainValue(int v);
  // The rope pictures follow the sheet's ease s (0 hauled .. 1 eased) along the bar.
  void SetJibRope(double s);
  void SetMainRope(double s);
  TRopePicture* JibRope() const { return ImgCaboVerde; }
  void ShowBowSailName(const QString& name);
  QLabel* BowSailSheetLabel() const { return labBowSailSheet; }
  QLabel* JibValueLabel() const { return labJibValue; }
  QLabel* MainValueLabel() const { return labMainValue; }

  // --- Outhaul and autopilot
  void ShowOuthaul(double length);
  QLabel* OuthaulLabel() const { return labOuthaulValue; }
  // On: the course buttons replace the rudder bar. mode: the switch's frame (0 off, 1 course,
  // 2 wind angle).
  void ShowAutopilot(bool on, int mode);
  bool AutopilotShown() const;
  void ShowAutopilotTarget(double target, const QString& mode);
  TZelfmxImageSequence* AutopilotSwitch() const { return btnToggleAuto1; }

 private:
  void BuildStrip();
  void BuildControls();
  void SetRopePosition(TRopePicture* rope, double s);

  QFrame *rectInstruments, *controlsBack;
  QToolButton* btnControlsToggle;
  QLabel *labSOG, *labCOG, *labTWA, *labBoomAngle;
  QSlider *trackbarRudder, *trackbarJibSheet, *trackbarMainSheet;
  QLabel *labRudderCaption, *labRudderValue, *labJibValue, *labMainValue, *labBowSailSheet;
  TRopePicture *ImgCaboVerde, *ImgCaboAmarelo;
  QButtonGroup* sailGroup;
  QToolButton *btnSailMain, *btnSailJib, *btnSailGenoa, *btnSailSpi;
  QToolButton *btnKeyM, *btnKeyN;
  QLabel* labOuthaulValue;
  TZelfmxImageSequence* btnToggleAuto1;
  QFrame* PanelAutopilotBtns;
  QToolButton *btnAutopilotDecCourse, *btnAutopilotIncCourse;
  QLabel *labAutopilotModeIndicator, *labAutopilotCourse;
};
