#pragma once
// What the main window feeds the 3D window every painted frame while it is shown, and the
// terrain picture after each coastline import. The 3D window implements it; the main window
// creates it on first use through a factory it is given (none: the "3D" button does nothing).

#include <QImage>
#include <QPointF>
#include <vector>

class I3DViewFeed {
 public:
  virtual ~I3DViewFeed() = default;
  virtual void Show(const QString& caption) = 0;
  virtual bool IsVisible() const = 0;
  virtual void Begin3DChange() = 0;
  // Sail shape 0 = main, 1 = bow sail; points in the 3D scale (world m x 0.06, turned by the
  // course).
  virtual void SetSailShape(int index, const std::vector<QPointF>& points) = 0;
  // 0 jib, 1 genoa, 2 spinnaker, 3 main only.
  virtual void SetBowSail(int type) = 0;
  virtual void SetBoatState(double aWindSpeed, double aWindDir, double aRudderAngle,
                            double aBoomAngle, double aSpeed, double aHeel, double aCap) = 0;
  virtual void set3dMarks(int index, double dx, double dy) = 0;
  virtual void set3DcharacterState(int id, double angle, double dx, double dy) = 0;
  virtual void End3DChange() = 0;
  virtual void setTerrainBitmap(bool hasTerrain, const QImage& picture) = 0;
  virtual void CrewRandomPositions() = 0;
  virtual void ClearChangedCharacters() {}
};
