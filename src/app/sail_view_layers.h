#pragma once
// The sail view's own layers (the scene extras add theirs, scene_extras_layers.h): the coastline,
// the wake's dots, the physics drawing, the sail cloth and the wind arrows.

#include "app/debug_drawer_fm.h"
#include "app/sail_view_layer.h"
#include "app/view/zel_sprite.h"
#include "chart/cht_polygon_cache.h"

// The land around the boat: the imported coastline polygons filled (not when zoomed close, where
// they would hide the shore's physics edges) and the terrain body's edges.
class TCoastlineLayer final : public TSailViewLayer {
 public:
  // terrain: the window's terrain body, which each import replaces (null: none yet).
  TCoastlineLayer(const TChtPolygonCache& polygons, b2Body* const& terrain, TDebugDrawerFM& drawer)
      : fPolygons(polygons), fTerrain(terrain), fDrawer(drawer) {}
  std::string Name() const override { return "coastline"; }
  void Paint(const TSailViewFrame& f) override;

 private:
  const TChtPolygonCache& fPolygons;
  b2Body* const& fTerrain;
  TDebugDrawerFM& fDrawer;
};

// The dots the boat left behind, fading with their age (the wake option).
class TWakeDotsLayer final : public TSailViewLayer {
 public:
  std::string Name() const override { return "wake dots"; }
  bool Visible(const TSailViewFrame& f) const override { return f.settings.drawWake; }
  void Paint(const TSailViewFrame& f) override;
};

// The scene's own drawing of its bodies, joints and force vectors through the debug drawer.
class TPhysicsLayer final : public TSailViewLayer {
 public:
  std::string Name() const override { return "physics"; }
  void Paint(const TSailViewFrame& f) override { f.scene.RenderToCanvas(f.settings); }
};

// The sail cloth over the scene's drawing of the sail chains, which stays visible as the chain
// (and its joints) with the force vectors.
class TSailsLayer final : public TSailViewLayer {
 public:
  std::string Name() const override { return "sails"; }
  void Paint(const TSailViewFrame& f) override;
};

// The true and apparent wind arrows around the boat with their speeds (each its own option).
class TWindArrowsLayer final : public TSailViewLayer {
 public:
  // The window keeps the arrow pictures (the picture style changes them).
  TWindArrowsLayer(TZelSprite& trueWind, TZelSprite& apparentWind)
      : fTrueWind(trueWind), fApparentWind(apparentWind) {}
  std::string Name() const override { return "wind arrows"; }
  void Paint(const TSailViewFrame& f) override;

 private:
  TZelSprite& fTrueWind;
  TZelSprite& fApparentWind;
};
