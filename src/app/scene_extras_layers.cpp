#include "app/scene_extras_layers.h"

#ifdef SAIL_HAVE_APP_SCENE
#include "app/scene/scene_extras.h"

namespace {

using TPaintExtras = void (*)(TSceneExtras&, const TSailViewFrame&);

// Each scene extras layer: its name, whether the wake option shows it, and its drawing.
struct TExtrasLayerDef {
  TExtrasLayer kind;
  const char* name;
  bool wakeOption;
  TPaintExtras paint;
};

const TExtrasLayerDef kExtrasLayers[] = {
    {TExtrasLayer::Characters, "characters", false,
     [](TSceneExtras& x, const TSailViewFrame& f) {
       x.DrawCharacters(
           f.canvas, f.camera,
           TSceneExtras::BoatView(f.camera, f.hull, f.scene.m_Sailboat->State().course));
     }},
    {TExtrasLayer::WakeSprite, "wake", false,
     [](TSceneExtras& x, const TSailViewFrame& f) {
       const TSailboat& b = *f.scene.m_Sailboat;
       x.DrawWakeSprite(f.canvas, f.camera, f.hull, b.State().course, b.State().speed);
     }},
    {TExtrasLayer::WakeBubbles, "wake bubbles", true,
     [](TSceneExtras& x, const TSailViewFrame& f) { x.DrawWakeBubbles(f.canvas, f.camera); }},
    {TExtrasLayer::FriendsBoats, "friends' boats", false,
     [](TSceneExtras& x, const TSailViewFrame& f) { x.DrawFriendsBoats(f.canvas, f.camera); }},
    {TExtrasLayer::Birds, "birds", false,
     [](TSceneExtras& x, const TSailViewFrame& f) { x.DrawBirds(f.canvas, f.camera); }},
    {TExtrasLayer::Coin, "coin", false,
     [](TSceneExtras& x, const TSailViewFrame& f) { x.DrawCoin(f.canvas, f.boatScreen); }},
    {TExtrasLayer::Gates, "gates", false,
     [](TSceneExtras& x, const TSailViewFrame& f) { x.DrawGates(f.canvas, f.camera); }},
};

class TSceneExtrasLayer final : public TSailViewLayer {
 public:
  TSceneExtrasLayer(const TExtrasLayerDef& def, TSceneExtras& extras)
      : fDef(def), fExtras(extras) {}
  std::string Name() const override { return fDef.name; }
  bool Visible(const TSailViewFrame& f) const override {
    return !fDef.wakeOption || f.settings.drawWake;
  }
  void Paint(const TSailViewFrame& f) override { fDef.paint(fExtras, f); }

 private:
  const TExtrasLayerDef& fDef;
  TSceneExtras& fExtras;
};

}  // namespace

std::unique_ptr<TSailViewLayer> NewExtrasLayer(TExtrasLayer kind, TSceneExtras* extras) {
  if (!extras) return nullptr;
  for (const TExtrasLayerDef& def : kExtrasLayers)
    if (def.kind == kind) return std::make_unique<TSceneExtrasLayer>(def, *extras);
  return nullptr;
}

#else

std::unique_ptr<TSailViewLayer> NewExtrasLayer(TExtrasLayer, TSceneExtras*) { return nullptr; }

#endif
