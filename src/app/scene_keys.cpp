#include "app/scene_keys.h"

#include <functional>
#include <utility>

#include "sim/scene/sailboat_scene.h"

namespace {
using TCommand = std::function<void(TSailboatTest&)>;
const std::pair<char, TCommand> kKeys[] = {
    {'*', [](TSailboatTest& s) { s.CycleSailSegmentLength(); }},
    {',', [](TSailboatTest& s) { s.CycleAutopilot(); }},
    {'.', [](TSailboatTest& s) { s.ToggleFollowBoat(); }},
    {'/', [](TSailboatTest& s) { s.ToggleJointsDrawn(); }},
    {'A', [](TSailboatTest& s) { s.WeakenWind(); }},
    {'D', [](TSailboatTest& s) { s.StrengthenWind(); }},
    {'S', [](TSailboatTest& s) { s.TurnWind(true); }},
    {'W', [](TSailboatTest& s) { s.TurnWind(false); }},
    {'F', [](TSailboatTest& s) { s.SteerStep(true); }},
    {'G', [](TSailboatTest& s) { s.SteerStep(false); }},
    {'I', [](TSailboatTest& s) { s.TrimMainSheet(); }},
    {'U', [](TSailboatTest& s) { s.EaseMainSheet(); }},
    {'J', [](TSailboatTest& s) { s.EaseBowSheet(); }},
    {'K', [](TSailboatTest& s) { s.TrimBowSheet(); }},
    {'L', [](TSailboatTest& s) { s.ToggleLiftDragModel(); }},
    {'M', [](TSailboatTest& s) { s.ShortenOuthaul(); }},
    {'N', [](TSailboatTest& s) { s.LengthenOuthaul(); }},
    {'Q', [](TSailboatTest& s) { s.ReleaseBoat(); }},
    {'V', [](TSailboatTest& s) { s.ToggleSailVectors(); }},
    {'X', [](TSailboatTest& s) { s.NudgeBoatSpeed(false); }},
    {'Z', [](TSailboatTest& s) { s.NudgeBoatSpeed(true); }},
};
}  // namespace

bool RunSceneKey(TSailboatTest& aScene, char aKey) {
  for (const auto& [key, command] : kKeys)
    if (key == aKey) {
      command(aScene);
      return true;
    }
  return false;
}
