#pragma once
// Plane points and rectangles of the chart core, in single precision. On the chart x is the
// longitude (degrees, positive WEST) and y the latitude (degrees, positive north); no cos(latitude)
// scaling is applied anywhere in the clipper or the collision test.

struct TPointF {
  float x = 0;  // longitude, degrees west-positive
  float y = 0;  // latitude, degrees
};

// Left = minimum x, Top = minimum y, Right = maximum x, Bottom = maximum y (so Top is the SOUTH
// side of a chart rectangle: y grows upwards in degrees, not downwards as on a screen).
struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
};

// Strict overlap on all four sides: rectangles that only touch do not overlap, and a zero-width
// rectangle overlaps only a rectangle that strictly spans its x.
inline bool RectsOverlapStrict(const TRectF& a, const TRectF& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
