#pragma once
// The main window's 3D feed delivered to the 3D window.

#include <functional>
#include <memory>

#include "app/view3d_feed_interface.h"
#include "view3d/ui/form_sailboat_demo.h"

class TView3DWindowFeed : public I3DViewFeed {
 public:
  // showMainWindow: what the 3D window's "Close" calls before hiding itself.
  explicit TView3DWindowFeed(std::function<void()> showMainWindow)
      : fForm(std::make_unique<TFormSailboatDemo>()) {
    fForm->OnShowMainWindow = std::move(showMainWindow);
  }
  void Show(const QString& caption) override { fForm->Show(caption); }
  bool IsVisible() const override { return fForm->IsVisible(); }
  void Begin3DChange() override { fForm->Begin3DChange(); }
  void SetSailShape(int index, const std::vector<QPointF>& points) override {
    fForm->SetSailShape(index, points);
  }
  void SetBowSail(int type) override { fForm->SetBowSail(type); }
  void SetBoatState(double aWindSpeed, double aWindDir, double aRudderAngle, double aBoomAngle,
                    double aSpeed, double aHeel, double aCap) override {
    fForm->SetBoatState(aCap, aHeel, aSpeed, aBoomAngle, aRudderAngle, aWindDir, aWindSpeed);
  }
  void set3dMarks(int index, double dx, double dy) override { fForm->set3dMarks(index, dx, dy); }
  void set3DcharacterState(int id, double angle, double dx, double dy) override {
    fForm->set3DcharacterState(id, dx, dy, angle);
  }
  void End3DChange() override { fForm->End3DChange(); }
  void setTerrainBitmap(bool hasTerrain, const QImage& picture) override {
    fForm->setTerrainBitmap(hasTerrain, picture);
  }
  void CrewRandomPositions() override { fForm->CrewRandomPositions(); }

  TFormSailboatDemo& Form() { return *fForm; }

 private:
  std::unique_ptr<TFormSailboatDemo> fForm;
};
