#include "sim/settings.h"

uint32_t DebugDrawFlags(const TSettings& settings) {
  uint32_t flags = 0;
  if (settings.drawShapes) flags |= kDrawShapeBit;
  if (settings.drawJoints) flags |= kDrawJointBit;
  if (settings.drawAABBs) flags |= kDrawAABBBit;
  if (settings.drawPairs) flags |= kDrawPairBit;
  if (settings.drawCOMs) flags |= kDrawCenterOfMassBit;
  return flags;
}
