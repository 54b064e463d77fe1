#pragma once
// The 3D view's models, made here from lofts and lathes: the boat (hull, deck, keel, rudder,
// mast, boom, cabin, crew), the buoys, the dolphin, the whale, the birds, the pelican, the
// purple boat, the container, the barrel, the rock with its lighthouse, the ship.
// Each model is a few parts, one material each; a part is named "model.part".

#include "view3d/model_mesh.h"

#include <string>
#include <vector>

// The boat's length in scene units (the simulated hull is 10 m long).
inline constexpr float kBoatLength = 4.5f;

// The mesh of a named part; an empty mesh for an unknown name.
TModelMesh BuildModelPart(const std::string& name);
// Every part name BuildModelPart knows.
const std::vector<std::string>& ModelPartNames();

// A heightmap: gray values (0..255, row-major, w x h) to a grid of size sx x sz, heights 0..sy,
// centred on the origin; every `step`-th pixel becomes a vertex.
TModelMesh HeightmapMesh(const std::vector<uint8_t>& gray, int w, int h, float sx, float sy,
                         float sz, int step);
