#pragma once
// The rig's definition: every dimension, mass and limit TSailboat builds its bodies and joints
// from, with the boat's own values as defaults. Fill one in, change what differs, hand it to the
// TSailboat constructor (as a b2BodyDef is handed to b2World::CreateBody).
//
// Offsets are metres in the hull's frame at the start (the boat points north, bow along +y);
// outlines and sail tables are metres relative to the part's own position. Densities are kg/m²
// for the polygons and circles, kg/m for the sail chains' massed edges.

#include <box2d/box2d.h>

#include <vector>

#include "sim/collision_category.h"

// Hull start position given by the main window, world m.
inline constexpr float kHullStartX = 0.0f;
inline constexpr float kHullStartY = 10.0f;

// A spar: a polygon body placed at an offset from the hull.
struct TSparDef {
  b2Vec2 offset;                // from the hull, m
  std::vector<b2Vec2> outline;  // convex, at most 8 corners, m from the spar's position
  float restitution;
  float density;  // kg/m²
};

// A sail chain: the curve through its design points, built segment by segment.
struct TSailChainDef {
  b2Vec2 offset;               // where the table's origin sits, from the hull (main: the mast), m
  std::vector<b2Vec2> points;  // design points, m, head first
  double tension = 0.5;        // curve handles, 0.3 * tension of the neighbours' span
  double friction = 0.0;
  double density = 1.0;         // kg/m of edge
  double maxSegmentLength = 0;  // m; 0: the program-wide sail segment length at build time
  double tolerance = 0.1;       // flattening tolerance, m
};

// A bow sail: its chain, the traveller car its sheet runs to and the car's slide.
struct TBowSailDef {
  TSailChainDef chain;
  b2Vec2 carOffset;  // the car's start, from the hull, m
  float slideLimit;  // the car slides this far either side across the boat, m
};

struct TSailboatDef {
  b2Vec2 hullStart{kHullStartX, kHullStartY};  // world m

  // Where the boat is on the globe at the start, degrees.
  double startLat = -23.5;
  double startLon = 46.5;

  // The hull outline (0, 5), (1.5, 2.5), (2, 0), (1.9, -2.5), (1.6, -5), (-1.6, -5), (-1.9, -2.5),
  // (-2, 0), (-1.5, 2.5) has nine corners; a Box2D polygon holds at most eight, so the hull is
  // two convex fixtures joined along y = 0 (the same outline, area and mass).
  std::vector<b2Vec2> hullBow{{0, 5}, {1.5f, 2.5f}, {2, 0}, {-2, 0}, {-1.5f, 2.5f}};
  std::vector<b2Vec2> hullStern{{2, 0},      {1.9f, -2.5f},  {1.6f, -5},
                                {-1.6f, -5}, {-1.9f, -2.5f}, {-2, 0}};
  float hullRestitution = 0.3f;
  // kg/m². In proportion to the forces of the sails (per metre of their height): at 50 the boat
  // needed 30 to 40 s to get back to 90% of her speed after a tack, a real 30-footer 10 to 20.
  // Much lighter, she stopped dead in a tack: the rudder's drag, hard over, took all her way.
  float hullDensity = 25.0f;

  // The mast: a circle welded to the hull.
  b2Vec2 mastOffset{0.0f, 0.5f};  // m
  float mastRadius = 0.2f;        // m
  float mastRestitution = 1.0f;
  float mastDensity = 100.0f;  // kg/m²

  // The spars collide with nothing; they share the cars' category.
  uint16 sparCategory = kCategoryCar;
  uint16 sparMask = kCollidesWithNothing;

  // The boom, hinged to the mast (gooseneck) and swinging at most this far either side.
  TSparDef boom{
      {0.0f, 0.35f}, {{0.06f, 0}, {0.06f, -4.8f}, {-0.06f, -4.8f}, {-0.06f, 0}}, 0.9f, 20.0f};
  float boomSwingLimit = b2_pi / 2;      // rad
  b2Vec2 boomOuthaulPoint{0.0f, -4.8f};  // the boom's end, where the outhaul pulls, m on the boom
  b2Vec2 boomSheetPoint{0.0f, -4.3f};    // where the main sheet pulls, m on the boom

  // The bowsprit, welded.
  TSparDef bowsprit{
      {0.0f, 4.9f}, {{0.05f, 0}, {0.04f, 1.5f}, {-0.04f, 1.5f}, {-0.05f, 0}}, 1.0f, 10.0f};

  // The rudder, hinged just behind the stern and turned by the joint motor.
  TSparDef rudder{
      {0.0f, -5.0f}, {{0.04f, 2}, {0.05f, -0.7f}, {-0.05f, -0.7f}, {-0.04f, 2}}, 1.0f, 30.0f};
  b2Vec2 rudderHinge{0.0f, -5.1f};  // from the hull, m
  float rudderLimit = b2_pi / 4;    // rad either side
  float rudderMaxTorque = 100.0f;   // N m

  // The bow sails. Tables in metres, already multiplied by their factors.
  TBowSailDef jib{
      {{0.0f, 0.5f}, {{0, 3.5f}, {0.7f, 2.45f}, {0.84f, 1.4f}, {0.91f, 0.35f}, {0.98f, -0.7f}}},
      {0.0f, -2.5f},
      1.4f};
  TBowSailDef genoa{{{0.0f, -0.1f}, {{0, 5}, {1, 3.5f}, {1.2f, 2}, {1.3f, 0.5f}, {1.4f, -1}}},
                    {0.0f, -3.3f},
                    1.3f};
  TBowSailDef spi{
      {{0.0f, -1.2f}, {{0, 7.5f}, {1.5f, 5.25f}, {1.8f, 3}, {1.95f, 0.75f}, {2.1f, -1.5f}}},
      {0.0f, -4.5f},
      1.2f};
  // The main, its table's origin just below the mast's centre.
  TSailChainDef main{
      {0.0f, -0.21f},
      {{0, 0}, {0.8f, -0.8f}, {0.96f, -1.6f}, {1.04f, -2.4f}, {1.04f, -3.2f}, {1.04f, -4}}};
  b2Vec2 mainSheetHullPoint{0.0f, -3.3f};  // where the main sheet is made fast, m on the hull
  float outhaulLength = 0.75f;             // m at the start

  // The traveller cars: small boxes that collide with nothing; the car slides under load only.
  float carHalfSize = 0.2f;  // m
  float carRestitution = 0.5f;
  float carDensity = 20.0f;          // kg/m²
  float slideMaxMotorForce = 10.0f;  // N, the slide's holding force
  float sheetStartLength = 3.0f;     // m, every sheet before the first control setting

  // The windsock: a flag of long, stiff segments.
  TSailChainDef windsock{
      {0.0f, 2.0f}, {{0, 0}, {0.21f, -0.14f}, {0.35f, -0.35f}, {0.42f, -0.7f}}, 0.5, 0.0, 1.0, 3.0,
      1.0};

  // The anchor: the moored boat can only swing, slowly, against this motor torque.
  float anchorMaxTorque = 1000.0f;  // N m

  // Averaging windows, samples (one a frame).
  int forceAverageWindow = 60;
  int heelAverageWindow = 10;
};
