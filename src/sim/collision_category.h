#pragma once
// Which bodies of the world collide: every fixture carries one category bit and a mask of the
// categories it accepts; two fixtures touch only when each one's mask holds the other's bit.

#include <box2d/b2_settings.h>

enum ECollisionCategory : uint16 {
  kCategoryCoastline = 1,  // terrain, the default of a fixture, and the figures ashore
  kCategoryHull = 2,       // hulls: ours, the friends' boats, the scene's test edge and wind arrow
  kCategorySail = 4,       // sail, rope and wind sock segments
  kCategoryMast = 8,
  kCategoryCar = 16,   // the traveller and sheet cars
  kCategoryWake = 32,  // wake particles
  kCategoryBuoy = 64,
  kCategoryGateLine = 128,
};

// Masks: the categories a fixture accepts.
inline constexpr uint16 kCollidesWithNothing = 0;
inline constexpr uint16 kCollidesWithAll = 255;
// A hull meets the coast, other hulls, the wake, buoys and gate lines (227).
inline constexpr uint16 kHullMask =
    kCategoryCoastline | kCategoryHull | kCategoryWake | kCategoryBuoy | kCategoryGateLine;
// Rig parts meet all but hulls (253).
inline constexpr uint16 kRigMask = kCollidesWithAll & ~kCategoryHull;
// Bow sails meet all but hulls and the mast (245): seen from above a jib's foot runs forward of
// the mast, and a jib that met it wrapped round it to windward and stayed there.
inline constexpr uint16 kBowSailMask = kRigMask & ~kCategoryMast;
// A buoy meets all but the coast (254).
inline constexpr uint16 kBuoyMask = kCollidesWithAll & ~kCategoryCoastline;
// A gate line only registers hulls (2).
inline constexpr uint16 kGateLineMask = kCategoryHull;
// Wake particles meet the coast, hulls and other particles (35).
inline constexpr uint16 kWakeMask = kCategoryCoastline | kCategoryHull | kCategoryWake;

static_assert(kHullMask == 227 && kRigMask == 253 && kBowSailMask == 245 && kBuoyMask == 254 && kWakeMask == 35);
