#include "view3d/scenery_models.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr float kPi = 3.14159265358979f;

float Smooth(float t) { return t * t * (3 - 2 * t); }

// --- the boat: hull stations from the bow (t = 0) to the transom (t = 1)
constexpr float kBeam = 1.75f;
float HalfBeam(float t) {
  if (t < 0.55f) return kBeam / 2 * std::pow(std::max(0.0f, std::sin(kPi / 2 * t / 0.55f)), 0.75f);
  const float k = (t - 0.55f) / 0.45f;
  return kBeam / 2 * (1 - 0.22f * k * k);
}
float Sheer(float t) { return 0.42f + 0.16f * (1 - t) * (1 - t); }
float Bottom(float t) {
  // Canoe body: deepest a little aft of amidships, rising to the stem and the transom.
  return -0.05f - 0.26f * std::pow(std::max(0.0f, std::sin(kPi * std::pow(t, 0.8f))), 0.7f) + 0.12f * t * t;
}
float StationZ(float t) { return -kBoatLength / 2 + t * kBoatLength; }

// The hull's skin between section angles th0 and th1 (0 starboard sheer, pi/2 keel line, pi
// port sheer), mirrored pairs given as two bands.
TModelMesh HullBand(float th0, float th1, int stations = 28, int pts = 8) {
  return Loft(stations, pts, false, [=](int k, int j) {
    const float t = std::max(0.002f, static_cast<float>(k) / (stations - 1));
    const float th = th0 + (th1 - th0) * j / (pts - 1);
    const float b = HalfBeam(t), top = Sheer(t), bot = Bottom(t);
    // A round bilge: the section is a superellipse.
    const float c = std::cos(th), s = std::sin(th);
    const float x = b * (c >= 0 ? 1 : -1) * std::pow(std::fabs(c), 0.6f);
    const float y = top - (top - bot) * std::pow(std::max(0.0f, s), 1.6f);
    return TVec3{x, y, StationZ(t)};
  });
}

TModelMesh HullSides(float th0, float th1) {
  TModelMesh m = HullBand(th0, th1);
  m.Append(HullBand(kPi - th1, kPi - th0));
  return m;
}

TModelMesh Deck() {
  const int n = 28;
  TModelMesh m = Loft(n, 2, false, [=](int k, int j) {
    const float t = std::max(0.002f, static_cast<float>(k) / (n - 1));
    const float b = HalfBeam(t) * 0.995f;
    return TVec3{j == 0 ? -b : b, Sheer(t) - 0.005f, StationZ(t)};
  });
  return m;
}

TModelMesh Transom() {
  const int pts = 16;
  std::vector<std::pair<float, float>> outline;
  for (int j = 0; j < pts; ++j) {
    const float th = kPi * j / (pts - 1);
    const float c = std::cos(th), s = std::sin(th);
    const float b = HalfBeam(1), top = Sheer(1), bot = Bottom(1);
    outline.emplace_back(b * (c >= 0 ? 1 : -1) * std::pow(std::fabs(c), 0.6f),
                         top - (top - bot) * std::pow(std::max(0.0f, s), 1.6f));
  }
  std::reverse(outline.begin(), outline.end());
  TModelMesh m = ExtrudedOutline(outline, 0.02f);
  m.Translate(0, 0, kBoatLength / 2);
  return m;
}

// A symmetric foil section (NACA-like thickness) as an outline in the x-z plane of the boat,
// extruded down: chord along z, span along -y.
TModelMesh Foil(float chordTop, float chordBottom, float span, float thickness, float sweep) {
  const int n = 10, pts = 14;
  return Loft(n, pts, true, [=](int k, int j) {
    const float s = static_cast<float>(k) / (n - 1);
    const float chord = chordTop + (chordBottom - chordTop) * s;
    const float a = 2 * kPi * j / pts;
    const float xc = (1 - std::cos(a)) / 2;  // 0 leading edge .. 1 trailing edge
    const float half = 5 * thickness * (0.2969f * std::sqrt(xc) - 0.126f * xc - 0.3516f * xc * xc +
                                        0.2843f * xc * xc * xc - 0.1036f * xc * xc * xc * xc);
    return TVec3{(std::sin(a) >= 0 ? 1 : -1) * half * chord, -span * s, xc * chord + sweep * s};
  }, true, true);
}

// A person: legs, body, arms, head, as lathes and ellipsoids; standing on y = 0, facing -z.
TModelMesh CrewBody() {
  TModelMesh m = Lathe({{0.0f, 0.42f}, {0.09f, 0.44f}, {0.11f, 0.56f}, {0.12f, 0.72f},
                        {0.13f, 0.80f}, {0.08f, 0.86f}, {0.0f, 0.87f}}, 14);
  for (float side : {-1.f, 1.f}) {
    TModelMesh leg = Cylinder(0.045f, 0.06f, 0, 0.45f, 8);
    leg.Translate(side * 0.055f, 0, 0);
    m.Append(leg);
    TModelMesh arm = Cylinder(0.035f, 0.04f, 0, 0.36f, 8);
    arm.RotateZ(side * 160);
    arm.RotateX(-25);
    arm.Translate(side * 0.14f, 0.82f, 0);
    m.Append(arm);
  }
  return m;
}

TModelMesh CrewHead() {
  TModelMesh m = Ellipsoid(0.075f, 0.09f, 0.08f, 12, 8);
  m.Translate(0, 0.96f, 0);
  TModelMesh cap = Ellipsoid(0.08f, 0.04f, 0.085f, 12, 6);
  cap.Translate(0, 1.01f, 0);
  m.Append(cap);
  return m;
}

// --- sea creatures: a body of revolution along z (nose at -z), squashed sideways.
TModelMesh FishBody(float length, float radius, float flat) {
  const int n = 22;
  std::vector<std::pair<float, float>> prof;
  for (int k = 0; k < n; ++k) {
    const float t = static_cast<float>(k) / (n - 1);
    // Beak then melon then a long taper to the tail stock.
    float r = radius * std::pow(std::max(0.0f, std::sin(kPi * std::pow(t, 0.55f))), 0.8f);
    if (t < 0.12f) r *= 0.55f + 0.45f * Smooth(t / 0.12f);
    prof.emplace_back(r, t * length);
  }
  TModelMesh m = Lathe(prof, 16);
  m.RotateX(90);  // y -> z: nose towards -z once mirrored below
  m.Scale(flat, 1, -1);
  m.Translate(0, 0, length / 2);
  m.ComputeNormals();
  return m;
}

TModelMesh Dolphin(float length, float radius) {
  TModelMesh m = FishBody(length, radius, 0.85f);
  // Dorsal fin, flukes and flippers.
  TModelMesh fin = ExtrudedOutline({{0, 0}, {0.55f, 0}, {0.15f, 0.35f}, {-0.05f, 0.38f}}, 0.04f);
  fin.Scale(length * 0.25f, length * 0.25f, 1);
  fin.RotateY(-90);
  fin.Translate(0, radius * 0.8f, -0.02f * length);
  m.Append(fin);
  TModelMesh fluke = ExtrudedOutline({{0, 0}, {0.5f, -0.35f}, {0.42f, 0}, {0.5f, 0.35f}}, 0.03f);
  fluke.Scale(length * 0.22f, length * 0.22f, 1);
  fluke.RotateX(90);
  fluke.RotateY(-90);
  fluke.Translate(0, 0, length * 0.46f);
  m.Append(fluke);
  for (float side : {-1.f, 1.f}) {
    TModelMesh flip = ExtrudedOutline({{0, 0}, {0.3f, -0.05f}, {0.25f, 0.12f}}, 0.02f);
    flip.Scale(length * 0.3f, length * 0.3f, 1);
    flip.RotateY(side > 0 ? 20 : 160);
    flip.RotateZ(side * -25);
    flip.Translate(side * radius * 0.7f, -radius * 0.45f, -length * 0.18f);
    m.Append(flip);
  }
  return m;
}

// --- birds: a body and two wing panels spread in a shallow V, facing -z.
TModelMesh BirdBody(float size) {
  TModelMesh m = Ellipsoid(0.09f * size, 0.09f * size, 0.3f * size, 12, 8);
  TModelMesh head = Ellipsoid(0.07f * size, 0.07f * size, 0.08f * size, 10, 6);
  head.Translate(0, 0.06f * size, -0.3f * size);
  m.Append(head);
  TModelMesh tail = ExtrudedOutline({{0, -0.06f}, {0.22f, -0.1f}, {0.22f, 0.1f}, {0, 0.06f}}, 0.01f);
  tail.Scale(size, size, 1);
  tail.RotateX(90);
  tail.RotateY(-90);
  tail.Translate(0, 0, 0.25f * size);
  m.Append(tail);
  return m;
}

// The right wing (towards +x) of a bird; the left one is its mirror image.
TModelMesh BirdWing(float size, float span) {
  // A swept wing with a pointed tip, outline in (span, chord).
  TModelMesh w = ExtrudedOutline({{0, -0.12f}, {0.55f, 0.0f}, {1.0f, 0.12f}, {0.45f, 0.14f}, {0, 0.12f}}, 0.015f);
  w.Scale(span * size, size, 1);
  w.RotateX(90);
  return w;
}

TModelMesh Beak(float size) {
  TModelMesh b = Cylinder(0.035f * size, 0.005f * size, 0, 0.35f * size, 8);
  b.RotateX(-90);
  b.Translate(0, 0.05f * size, -0.36f * size);
  TModelMesh pouch = Ellipsoid(0.04f * size, 0.05f * size, 0.15f * size, 8, 6);
  pouch.Translate(0, 0.0f, -0.5f * size);
  b.Append(pouch);
  return b;
}

// --- buoys: a lathe float with a top mark.
TModelMesh BuoyFloat() {
  return Lathe({{0.0f, -0.3f}, {0.3f, -0.28f}, {0.42f, -0.1f}, {0.45f, 0.15f}, {0.38f, 0.3f},
                {0.15f, 0.38f}, {0.0f, 0.4f}}, 24);
}
TModelMesh BuoyBand() {
  return Lathe({{0.452f, -0.0f}, {0.455f, 0.12f}}, 24);
}
TModelMesh BuoyMark() {
  TModelMesh m = Cylinder(0.04f, 0.04f, 0.35f, 1.3f, 8);
  TModelMesh cone = Cylinder(0.2f, 0.0f, 1.3f, 1.65f, 16);
  m.Append(cone);
  return m;
}

// --- a rock: an irregular, flattened ball (the same shape every run).
float Hash(int x, int y) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
TModelMesh Rock() {
  TModelMesh m = Ellipsoid(3.0f, 1.6f, 2.4f, 28, 14);
  m.Transform([](const TVec3& p) {
    const float a = std::atan2(p.z, p.x), e = p.y;
    const int ia = static_cast<int>((a + kPi) * 3), ie = static_cast<int>((e + 2) * 2.5f);
    const float bump = 0.75f + 0.5f * Hash(ia, ie) + 0.15f * std::sin(a * 5 + e * 3);
    const float f = e < -0.3f ? 1.15f : bump;  // a wide foot under the water line
    return TVec3{p.x * f, p.y * (e > 0 ? 0.8f + 0.4f * Hash(ia + 7, ie) : 1.0f), p.z * f};
  });
  m.ComputeNormals();
  return m;
}
TModelMesh LighthouseTower(bool bands) {
  // Tapered tower from y 1.0 (on the rock) to 5.5; the bands are the red rings on it.
  TModelMesh m;
  const float y0 = 1.0f, y1 = 5.5f;
  auto r = [&](float y) { return 0.55f - 0.2f * (y - y0) / (y1 - y0); };
  const int n = 6;
  for (int i = 0; i < n; ++i) {
    if ((i % 2 == 1) != bands) continue;
    const float a = y0 + (y1 - y0) * i / n, b = y0 + (y1 - y0) * (i + 1) / n;
    m.Append(Cylinder(r(a), r(b), a, b, 20));
  }
  return m;
}
TModelMesh LighthouseLantern() {
  TModelMesh m = Cylinder(0.45f, 0.45f, 5.5f, 5.6f, 20);  // gallery
  m.Append(Cylinder(0.28f, 0.28f, 5.6f, 6.1f, 16));       // glass
  return m;
}
TModelMesh LighthouseRoof() { return Cylinder(0.36f, 0.0f, 6.1f, 6.5f, 16); }

TModelMesh Barrel() {
  std::vector<std::pair<float, float>> prof;
  for (int k = 0; k <= 10; ++k) {
    const float t = k / 10.0f;
    prof.emplace_back(0.22f + 0.04f * std::sin(kPi * t), -0.32f + 0.64f * t);
  }
  prof.insert(prof.begin(), {0.0f, -0.32f});
  prof.emplace_back(0.0f, 0.32f);
  return Lathe(prof, 20);
}
TModelMesh BarrelHoops() {
  TModelMesh m;
  for (float y : {-0.22f, 0.0f, 0.22f}) {
    const float r = 0.22f + 0.04f * std::sin(kPi * (y + 0.32f) / 0.64f) + 0.008f;
    m.Append(Cylinder(r, r, y - 0.02f, y + 0.02f, 20));
  }
  return m;
}

TModelMesh ContainerBody() {
  // A 40 ft box: 2.4 x 2.6 x 12 m at the boat's scale, corrugated sides.
  TModelMesh m = Box(1.08f, 1.17f, 5.4f);
  for (int i = 0; i < 22; ++i) {
    const float z = -2.5f + 5.0f * i / 21;
    for (float side : {-1.f, 1.f}) {
      TModelMesh rib = Box(0.03f, 1.05f, 0.09f);
      rib.Translate(side * 0.55f, 0, z);
      m.Append(rib);
    }
  }
  return m;
}

TModelMesh ShipHull(float length, float beam, float height) {
  const int n = 24;
  return Loft(n, 9, false, [=](int k, int j) {
    const float t = std::max(0.002f, static_cast<float>(k) / (n - 1));
    const float b = beam / 2 * std::pow(std::sin(kPi / 2 * std::min(1.0f, t / 0.3f)), 0.6f);
    const float th = kPi * j / 8;
    const float c = std::cos(th), s = std::sin(th);
    const float x = b * (c >= 0 ? 1 : -1) * std::pow(std::fabs(c), 0.3f);
    const float y = height - height * 1.4f * std::pow(std::max(0.0f, s), 3.0f);
    return TVec3{x, y, -length / 2 + t * length};
  });
}

const std::map<std::string, std::function<TModelMesh()>>& Builders() {
  static const std::map<std::string, std::function<TModelMesh()>> b = {
      {"boat.topsides", [] { return HullSides(0, 0.55f); }},
      {"boat.stripe", [] { return HullSides(0.55f, 0.68f); }},
      {"boat.bottom", [] { return HullSides(0.68f, kPi / 2); }},
      {"boat.deck", Deck},
      {"boat.transom", Transom},
      {"boat.keel",
       [] {
         TModelMesh k = Foil(0.75f, 0.5f, 1.1f, 0.12f, 0.25f);
         TModelMesh bulb = Ellipsoid(0.13f, 0.12f, 0.55f, 14, 8);
         bulb.Translate(0, -1.1f, 0.55f);
         k.Append(bulb);
         k.Translate(0, -0.2f, -0.35f);
         return k;
       }},
      {"boat.rudder",
       [] {
         TModelMesh r = Foil(0.38f, 0.26f, 0.8f, 0.12f, 0.1f);
         r.Translate(0, 0.2f, -0.1f);
         return r;
       }},
      {"boat.cabin",
       [] {
         TModelMesh c = Loft(2, 4, true, [](int k, int j) {
           const float w = k == 0 ? 0.55f : 0.45f, y = k == 0 ? 0.0f : 0.22f;
           const float zf = k == 0 ? -0.9f : -0.75f, za = k == 0 ? 0.6f : 0.55f;
           const TVec3 p[4] = {{-w, y, zf}, {w, y, zf}, {w, y, za}, {-w, y, za}};
           return p[j];
         }, false, true);
         c.Translate(0, 0.5f, -0.2f);
         return c;
       }},
      {"boat.windows",
       [] {
         TModelMesh m;
         for (float side : {-1.f, 1.f})
           for (float z : {-0.6f, -0.15f, 0.3f}) {
             TModelMesh w = Box(0.02f, 0.08f, 0.3f);
             w.Translate(side * 0.5f, 0.62f, z);
             m.Append(w);
           }
         return m;
       }},
      {"boat.mast", [] { return Cylinder(0.06f, 0.035f, 0.45f, 6.0f, 10); }},
      {"boat.boom",
       [] {
         TModelMesh b = Cylinder(0.045f, 0.035f, 0, 2.3f, 10);
         b.RotateX(90);  // along +z, from the mast aft
         return b;
       }},
      {"boat.stay", [] { return Box(0.015f, 1.0f, 0.015f); }},
      {"boat.pulpit",
       [] {
         TModelMesh m;
         // Lifeline stanchions along both sides.
         for (float side : {-1.f, 1.f})
           for (int i = 1; i < 8; ++i) {
             const float t = i / 8.0f;
             TModelMesh s = Cylinder(0.012f, 0.012f, 0, 0.3f, 6);
             s.Translate(side * (HalfBeam(t) - 0.05f), Sheer(t), StationZ(t));
             m.Append(s);
           }
         return m;
       }},
      {"crew.body", CrewBody},
      {"crew.head", CrewHead},
      {"dolphin.body", [] { return Dolphin(1.6f, 0.2f); }},
      {"whale.body",
       [] {
         TModelMesh m = Dolphin(7.0f, 1.0f);
         m.Scale(1.1f, 0.9f, 1);
         return m;
       }},
      {"bird.body", [] { return BirdBody(0.5f); }},
      {"bird.wing", [] { return BirdWing(0.5f, 1.1f); }},
      {"pelican.body", [] { return BirdBody(1.0f); }},
      {"pelican.wing", [] { return BirdWing(1.0f, 1.3f); }},
      {"pelican.beak", [] { return Beak(1.0f); }},
      {"buoy.float", BuoyFloat},
      {"buoy.band", BuoyBand},
      {"buoy.mark", BuoyMark},
      {"rock.stone", Rock},
      {"rock.tower", [] { return LighthouseTower(false); }},
      {"rock.bands", [] { return LighthouseTower(true); }},
      {"rock.lantern", LighthouseLantern},
      {"rock.roof", LighthouseRoof},
      {"barrel.body", Barrel},
      {"barrel.hoops", BarrelHoops},
      {"container.body", ContainerBody},
      // Templates of the instanced proxies: a cloud puff (radius 1) and a wake bubble (a flat
      // disk of radius 1); few triangles, as they are drawn by the hundred.
      {"cloud.puff", [] { return Ellipsoid(1, 1, 1, 10, 6); }},
      {"bubble.disk", [] { return Cylinder(1, 1, 0, 0.02f, 8); }},
      {"purpleboat.hull",
       [] {
         TModelMesh m = HullSides(0, kPi / 2);
         m.Scale(0.6f, 0.7f, 0.6f);
         return m;
       }},
      {"purpleboat.deck",
       [] {
         TModelMesh m = Deck();
         m.Scale(0.6f, 0.7f, 0.6f);
         TModelMesh console = Box(0.35f, 0.3f, 0.35f);
         console.Translate(0, 0.45f, 0.2f);
         m.Append(console);
         return m;
       }},
      {"ship.hull", [] { return ShipHull(30, 5, 2.2f); }},
      {"ship.deck",
       [] {
         TModelMesh m = Box(4.6f, 0.1f, 24);
         m.Translate(0, 2.2f, 2.5f);
         for (int i = 0; i < 4; ++i) {
           TModelMesh c = Box(4.0f, 1.8f, 4.2f);
           c.Translate(0, 3.2f, -9.0f + i * 4.6f);
           m.Append(c);
         }
         return m;
       }},
      {"ship.bridge",
       [] {
         TModelMesh m = Box(4.6f, 3.0f, 3.0f);
         m.Translate(0, 3.7f, 11.5f);
         TModelMesh f = Cylinder(0.5f, 0.45f, 5.2f, 7.0f, 12);
         f.Translate(0, 0, 12.5f);
         m.Append(f);
         return m;
       }},
  };
  return b;
}

}  // namespace

TModelMesh BuildModelPart(const std::string& name) {
  const auto& b = Builders();
  const auto it = b.find(name);
  return it == b.end() ? TModelMesh{} : it->second();
}

const std::vector<std::string>& ModelPartNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [k, v] : Builders()) n.push_back(k);
    return n;
  }();
  return names;
}

TModelMesh HeightmapMesh(const std::vector<uint8_t>& gray, int w, int h, float sx, float sy,
                         float sz, int step) {
  TModelMesh m;
  if (w < 2 || h < 2 || step < 1 || gray.size() < static_cast<size_t>(w) * h) return m;
  const int cols = (w - 1) / step + 1, rows = (h - 1) / step + 1;
  if (cols < 2 || rows < 2) return m;
  return Loft(rows, cols, false, [&](int r, int c) {
    const int px = std::min(c * step, w - 1), py = std::min(r * step, h - 1);
    const float g = gray[static_cast<size_t>(py) * w + px] / 255.0f;
    return TVec3{-sx / 2 + sx * c / (cols - 1), g * sy, -sz / 2 + sz * r / (rows - 1)};
  });
}
