#include "app/scene_extras_layers.h"

#ifdef SAIL_HAVE_APP_SCENE
#include "app/scene/scene_extras.h"

namespace {

class TSceneExtrasLayer : public TSailViewLayer {
 public:
  TSceneExtrasLayer(TExtrasLayer kind, TSceneExtras& extras) : fKind(kind), fExtras(extras) {}
  std::string Name() const override {
    switch (fKind) {
      case TExtrasLayer::Characters: return "characters";
      case TExtrasLayer::WakeSprite: return "wake";
      case TExtrasLayer::WakeBubbles: return "wake bubbles";
      case TExtrasLayer::FriendsBoats: return "friends' boats";
      case TExtrasLayer::Birds: return "birds";
      case TExtrasLayer::Coin: return "coin";
      case TExtrasLayer::Gates: return "gates";
    }
    return "?";
  }
  bool Visible(const TSailViewFrame& f) const override {
    return fKind != TExtrasLayer::WakeBubbles || f.settings.drawWake;
  }
  void Paint(const TSailViewFrame& f) override {
    const TSailboat& b = *f.scene.m_Sailboat;
    switch (fKind) {
      case TExtrasLayer::Characters:
        fExtras.DrawCharacters(f.canvas, f.camera,
                               TSceneExtras::BoatView(f.camera, f.hull, b.boatCourse));
        break;
      case TExtrasLayer::WakeSprite:
        fExtras.DrawWakeSprite(f.canvas, f.camera, f.hull, b.boatCourse, b.boatSpeed);
        break;
      case TExtrasLayer::WakeBubbles:
        fExtras.DrawWakeBubbles(f.canvas, f.camera);
        break;
      case TExtrasLayer::FriendsBoats:
        fExtras.DrawFriendsBoats(f.canvas, f.camera);
        break;
      case TExtrasLayer::Birds:
        fExtras.DrawBirds(f.canvas, f.camera);
        break;
      case TExtrasLayer::Coin:
        fExtras.DrawCoin(f.canvas, f.boatScreen);
        break;
      case TExtrasLayer::Gates:
        fExtras.DrawGates(f.canvas, f.camera);
        break;
    }
  }

 private:
  TExtrasLayer fKind;
  TSceneExtras& fExtras;
};

}  // namespace

std::unique_ptr<TSailViewLayer> NewExtrasLayer(TExtrasLayer kind, TSceneExtras* extras) {
  if (!extras) return nullptr;
  return std::make_unique<TSceneExtrasLayer>(kind, *extras);
}

#else

std::unique_ptr<TSailViewLayer> NewExtrasLayer(TExtrasLayer, TSceneExtras*) { return nullptr; }

#endif
