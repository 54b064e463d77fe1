#pragma once
// The settings record shared by the whole program: drawing and physics options, pause, single
// step, real time, boat released, sounds. The main window writes it from its option controls;
// the scene and the boat read it. Defaults are the options' states at start.

#include <cstdint>

struct TSettings {
  bool drawShapes = true;               // debug-draw flag "shapes" (bit value 1)
  bool drawJoints = false;              // debug-draw flag "joints" (2): sheets and traveller slides
  bool drawAABBs = false;               // debug-draw flag 4
  bool drawPairs = false;               // debug-draw flag 8
  bool drawContactPoints = false;       // draw the recorded contact points
  bool drawContactNormals = false;      // normals at the contact points
  bool drawContactImpulse = false;      // normal impulses
  bool drawFrictionImpulse = false;     // tangent impulses
  bool drawCOMs = false;                // debug-draw flag 16
  bool drawStats = false;               // statistics text lines
  bool drawKeyInfo = false;             // key help text lines
  bool enableSleep = true;              // the world allows sleeping bodies
  bool enableWarmStarting = true;       // world warm starting
  bool enableContinuousPhysics = true;  // world continuous collision
  bool enableSubStepping = false;       // world sub-stepping
  bool pause = false;                   // no time integration
  bool singleStep = false;              // one step while paused (cleared by the step)
  bool realTime = true;                 // elapsed-time stepping; false: one 1/30 s step per call
  bool customedStep = false;            // when true the scene does not step at all
  bool drawWake = true;                 // wake particles and history dots
  bool drawSeaTiles = true;             // sea surface
  bool drawTrueWind = true;             // true wind arrow
  bool drawAppWind = false;             // apparent wind arrow
  bool showPosition = true;             // position label
  bool showCamber = false;              // sail draft figures
  bool cartoonStyle = true;             // cartoon or photo textures
  bool boatAnchorReleased = false;      // boat free; mouse dragging disabled
  bool useThinAirfoilTheory = true;     // blend the whole-sail estimate into the sail forces
  bool showSailTensions = false;        // sail tension labels
  bool showWindInfo = true;             // wind instrument panel
  bool playSounds = true;               // sounds
};

// Debug-draw flag bits of the drawer.
enum : uint32_t {
  kDrawShapeBit = 1,
  kDrawJointBit = 2,
  kDrawAABBBit = 4,
  kDrawPairBit = 8,
  kDrawCenterOfMassBit = 16,
};

// The drawer's flags word rebuilt from the five "draw" booleans.
uint32_t DebugDrawFlags(const TSettings& settings);
