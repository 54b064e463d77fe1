#pragma once
// The scene extras' layers of the sail view (characters, wake, friends' boats, birds, coin,
// gates), each made for its place in the window's layer order. A build without the scene extras
// makes none: the window then adds nothing at those places.

#include <memory>

#include "app/sail_view_layer.h"

class TSceneExtras;

enum class TExtrasLayer {
  Characters,    // the animated characters around the boat
  WakeSprite,    // the wake's picture behind the hull
  WakeBubbles,   // the wake's particles (the wake option)
  FriendsBoats,  // the other boats of the regatta
  Birds,         // the birds above everything on the water
  Coin,          // the coin animation over the boat
  Gates,         // the regatta gates' buoys and lines
};

// Null without the scene extras (or without an extras object).
std::unique_ptr<TSailViewLayer> NewExtrasLayer(TExtrasLayer kind, TSceneExtras* extras);
