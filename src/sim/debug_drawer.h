#pragma once
// The drawing interface of the scene: Box2D's debug-draw calls (world metres) plus the text,
// sprite and view calls the scene and the boat make. The sail view implements it on a canvas;
// the scene never draws anything else. Every pointer to a drawer may be null (headless runs).

#include <box2d/box2d.h>

#include <cstdint>
#include <string>

// A picture owned by the user-interface ring (the boat sprite, the wake animation). The core only
// passes it back to the drawer.
class ISprite {
 public:
  virtual ~ISprite() = default;
};

class IDebugDrawer : public b2Draw {
 public:
  // Box2D's calls, inherited: DrawPolygon (outline, width 1), DrawSolidPolygon (outline and fill
  // in one colour), DrawCircle, DrawSolidCircle, DrawSegment (width 2), DrawTransform (axes),
  // DrawPoint (size in pixels). Coordinates are world metres. SetFlags/GetFlags hold the
  // debug-draw flags word (util: DebugDrawFlags in sim/settings.h).

  // Text at a pixel position of the view (debug text lines).
  virtual void TextOutASCII(const std::string& text, float x, float y) = 0;
  // Small text (font size 10) at a world point in the given colour.
  virtual void DrawSmallText(const b2Vec2& p, const std::string& text, const b2Color& color) = 0;
  // A sprite centred at a world point, rotated clockwise on screen by rotationDeg, sized
  // extent (world metres) times the view scale.
  virtual void DrawSprite(ISprite* sprite, const b2Vec2& centre, float rotationDeg,
                          const b2Vec2& extent) = 0;
  // Colour of the following TextOutASCII calls, 32-bit ARGB ($AARRGGBB).
  virtual void SetDefaultFontColor(uint32_t argb) = 0;
  // Centres the view on a world point (the view follows the boat).
  virtual void CenterAt(const b2Vec2& p) = 0;
};

// Colours are RGBA quadruples of singles; texts and labels use 32-bit ARGB.
uint32_t ColorToARGB(const b2Color& c);

inline constexpr uint32_t kARGBRed = 0xFFFF0000u;    // -65536
inline constexpr uint32_t kARGBWhite = 0xFFFFFFFFu;  // -1
inline constexpr uint32_t kARGBGreen = 0xFF00FF00u;
