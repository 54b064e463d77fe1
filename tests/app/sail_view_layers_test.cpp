// The sail view's layer list: painted in the order added, a layer that is not visible this frame
// skipped, and the window's layers in the order that keeps the boat under its sails and the
// gates over the coin.
#include <gtest/gtest.h>

#include "app/sail_view_layer.h"
#include "main_window_fixture.h"

namespace {

class TRecordingLayer final : public TSailViewLayer {
 public:
  TRecordingLayer(std::string name, std::vector<std::string>& log, bool visible = true)
      : fName(std::move(name)), fLog(log), fVisible(visible) {}
  std::string Name() const override { return fName; }
  bool Visible(const TSailViewFrame&) const override { return fVisible; }
  void Paint(const TSailViewFrame& f) override {
    fLog.push_back(fName + (f.settings.drawWake ? "+wake" : ""));
  }

 private:
  std::string fName;
  std::vector<std::string>& fLog;
  bool fVisible;
};

}  // namespace

TEST(SailViewLayers, PaintInTheOrderAddedAndSkipTheHiddenOnes) {
  TMainWindowFixture f;  // a scene for the frame
  std::vector<std::string> log;
  TSailViewLayers layers;
  EXPECT_TRUE(layers.empty());
  layers.Add(std::make_unique<TRecordingLayer>("sea", log));
  layers.Add(nullptr);  // a layer the build leaves out
  layers.Add(std::make_unique<TRecordingLayer>("hidden", log, false));
  layers.Add(std::make_unique<TRecordingLayer>("boat", log));
  EXPECT_EQ(layers.Names(), (std::vector<std::string>{"sea", "hidden", "boat"}));
  QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  TSettings settings;
  settings.drawWake = true;
  const TCamera camera;
  const TSailViewFrame frame{p, camera, f.scene(), settings, b2Vec2(0, 0), QPointF()};
  layers.Paint(frame);
  layers.Paint(frame);
  EXPECT_EQ(log, (std::vector<std::string>{"sea+wake", "boat+wake", "sea+wake", "boat+wake"}));
}

TEST(SailViewLayers, TheWindowPaintsTheBoatUnderItsSailsAndTheGatesLast) {
  TMainWindowFixture f;
#ifdef SAIL_HAVE_APP_SCENE
  const std::vector<std::string> expected{
      "characters", "coastline",      "wake dots", "wake",        "physics", "sails",
      "wake bubbles", "friends' boats", "birds",   "wind arrows", "coin",    "gates"};
#else
  const std::vector<std::string> expected{"coastline", "wake dots", "physics", "sails",
                                          "wind arrows"};
#endif
  EXPECT_EQ(f.form->Layers().Names(), expected);
}
