#pragma once
// The position editor: a latitude and a longitude in degrees, minutes and seconds with their
// hemisphere letters (latitude north-positive, longitude west-positive, as on the chart). The
// boxes are remembered between runs; typing a full degrees or minutes box moves to the next.

#include <QString>
#include <functional>
#include <stdexcept>

#include "chart/ui/frame_rounded_panel.h"

class QLineEdit;
class TfmxStateBox;

// A coordinate the boxes cannot give; what() says which box and why.
class EPositionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One coordinate from its four box texts. A latitude (bLat) takes "N"/"S" (north +), up to 90
// degrees; a longitude "W"/"E" (west +), up to 180. Empty minutes or seconds count as 0. Throws
// EPositionError for degrees that are no number, a negative or non-finite part, minutes or
// seconds of 60 or more, or a total beyond the limit (90° 30' N is no latitude).
double ReadDMSCoordinate(bool bLat, const QString& aDeg, const QString& aMin, const QString& aSec,
                         const QString& aHemisphere);

class TFrameEditPoint : public TFrameRoundedPanel {
 public:
  explicit TFrameEditPoint(QWidget* parent = nullptr);
  ~TFrameEditPoint() override;  // saves the boxes

  void setPosition(float aLat, float aLon);
  double getLat() const;  // throws EPositionError
  double getLon() const;
  // Writes the boxes to the state file; a failure is ignored.
  void SaveState();

  // Ok hides the editor and then calls this.
  std::function<void()> OnEditPosition;

  QLineEdit *edLatG, *edLatM, *edLatS, *edLatNS;
  QLineEdit *edLonG, *edLonM, *edLonS, *edLonWE;
  QPushButton *btnOk, *btnCancel;
  TfmxStateBox* PosStateBox;

 protected:
  bool eventFilter(QObject* aObj, QEvent* aEvent) override;

 private:
  bool fReading = false;
};

// Opens the shared position editor at (aLat, aLon) beside aFrom (the object editor asking,
// which stays open), over aChart. Its Ok reads the position back: a position it refuses is told
// in an error box over the chart and stored nowhere; a good one goes to aStore.
void EditPositionWith(TFrameEditPoint* aEditor, QWidget* aChart, QWidget* aFrom, double aLat,
                      double aLon, std::function<void(double aLat, double aLon)> aStore);
