#pragma once
// Vertices of the point lists: a position with a text, and the track's position with a time.

#include <memory>
#include <string>

#include "util/date_time.h"

namespace chart {

class TChtChart;
class TChtObject;

class TChtPoint {
 public:
  std::string fpText;
  TChtObject* fParent = nullptr;  // the owning list, not owned
  double Lat = 0, Lon = 0;

  virtual ~TChtPoint() = default;
  virtual std::string GetObjectHeader() const;  // the "P;" line
  virtual std::string GetClipboardText() const;
  virtual std::string GetClipboardHeader() const { return "Lat\tLon\tText"; }

  const std::string& Text() const { return fpText; }
  void SetText(const std::string& s) { fpText = s; }
  // The value of "name=" in the text, up to a blank, "/" or the end; empty when absent.
  std::string getValueOfTextVar(const std::string& aFieldName) const;
  // Great-circle course and distance (nm) to the position; false when the course is undefined.
  bool CourseDistanceTo(double aLat, double aLon, double& aCOG, double& aDist) const;
  void AssignPosition(const TChtPoint& other);
};

class TChtTrackPoint : public TChtPoint {
 public:
  TDateTime PosTime = 0;

  std::string GetObjectHeader() const override;
  std::string GetClipboardText() const override;
  std::string GetClipboardHeader() const override { return "Lat\tLon\tTime\tText"; }
  std::unique_ptr<TChtTrackPoint> Clone() const;
  void Assign(const TChtTrackPoint& Source);
};

// Reads a clipboard text line ("lat\tlon\ttext" or "lat\ttlon\ttime\ttext", east-positive
// longitude) back into a point; null when the line is not one.
std::unique_ptr<TChtPoint> PointFromClipboardText(const std::string& aLine);

}  // namespace chart
