#include "sim/debug_drawer.h"

#include <cmath>

uint32_t ColorToARGB(const b2Color& c) {
  auto byte = [](float v) {
    const long r = std::lround(v * 255.0f);
    return static_cast<uint32_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
  };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}
