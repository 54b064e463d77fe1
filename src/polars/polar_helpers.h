#pragma once
// Small operations shared by the polar views and the boat glyphs.

#include <cstdint>
#include <string>

// Colour (ARGB) of a polar line by wind speed in knots.
uint32_t PolarLineColor(double ws);
// Sail set bits for drawing a boat: bit 0 always, plus one bit chosen by the sail's icon in the
// current polar source.
int32_t SailNumberToSailSet(int32_t aSailNumber);
// "monohull" 0, "catamaran" 1, "trimaran" 2, anything else 0.
int32_t BoatTypeFromName(const std::string& s);
std::string BoatTypeName(int32_t t);
