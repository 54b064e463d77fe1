#pragma once
// The sail view as an ordered list of layers: each layer paints itself from what the frame gives
// it, the list paints them in the order they were added (the first one lowest). The window
// builds the list once; a layer that a build or an option leaves out is not added, or says it is
// not visible this frame.
//
//   TSailViewLayers layers;
//   layers.Add(std::make_unique<TSailsLayer>());
//   layers.Paint(frame);  // once per moving frame, after the camera follows the hull

#include <QPainter>
#include <QPointF>
#include <memory>
#include <string>
#include <vector>

#include "app/view/camera.h"
#include "sim/scene/sailboat_scene.h"
#include "sim/settings.h"

// What every layer gets for one frame.
struct TSailViewFrame {
  QPainter& canvas;
  const TCamera& camera;
  TSailboatTest& scene;
  const TSettings& settings;
  b2Vec2 hull;         // the hull's world position (m)
  QPointF boatScreen;  // the hull on the screen (px)
};

class TSailViewLayer {
 public:
  virtual ~TSailViewLayer() = default;
  // A short name for the layer list ("sails", "gates").
  virtual std::string Name() const = 0;
  // False: the layer is skipped this frame (an option turned it off).
  virtual bool Visible(const TSailViewFrame&) const { return true; }
  virtual void Paint(const TSailViewFrame& frame) = 0;
};

class TSailViewLayers {
 public:
  // Painted over the layers added before it; a null layer is not added.
  void Add(std::unique_ptr<TSailViewLayer> layer);
  void Paint(const TSailViewFrame& frame);
  std::vector<std::string> Names() const;
  bool empty() const { return fLayers.empty(); }

 private:
  std::vector<std::unique_ptr<TSailViewLayer>> fLayers;
};
