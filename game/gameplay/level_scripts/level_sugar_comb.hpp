#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"

namespace engine {
class Collider;
class Object;
class ParticleEmitter;
class Transform;
}  // namespace engine

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace Gameplay::LevelScripts {

// One pair's flag as a scene list entry. The registry reads list entries by reference,
// which std::vector<bool> cannot hand out.
struct PairFlag {
  bool value = false;
  operator bool() const { return value; }
};
void ReadField(const engine::Json& v, PairFlag& out, const engine::RefResolver& r);

// The sugar comb level: three survivors fail at the comb in turn, each watched by a soldier
// who shoots ten seconds later. Capturing the soldier, or the scene item beside him, saves
// the survivor. Every pair settled with one survivor alive wins; all three shot loses.
class LevelSugarComb final : public LevelScript {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelSugarComb";
  static void Bind(engine::Registry& r);

  static constexpr int kPairCount = 3;
  static constexpr int kCoinsPerAward = 100;
  static constexpr double kAimAfter = 5.0;
  static constexpr double kShotAfter = 10.0;
  static constexpr double kSurvivorDiesAfter = 10.75;
  static constexpr double kCheckAfter = 14.0;
  static constexpr double kWallSoldierDiesAfter = 0.25;
  static constexpr double kHillSoldierDiesAfter = 0.45;
  static constexpr double kItemDanceAfter = 2.0;
  static constexpr double kItemReleaseAfter = 3.0;
  static constexpr double kSoldierDanceAfter = 2.0;
  static constexpr double kSoldierWinScreenAfter = 6.0;
  static constexpr double kSoldierReleaseAfter = 2.0;
  static constexpr double kDanceWinScreenAfter = 4.0;
  static constexpr float kCameraGlide = 3.f;

  void Awake() override;
  void Validate() const override;

  void StartLevel();
  void CaptureCupboard();
  void CaptureWall();
  void CaptureHill();
  void SoldierCaptured(int index);

  std::vector<engine::Ref<engine::Object>> survivals;
  std::vector<engine::Ref<engine::Object>> soldiers;
  std::vector<engine::Ref<engine::ParticleEmitter>> soldiersBullets;
  std::vector<engine::Ref<engine::Object>> warningMarkers;
  std::vector<engine::Ref<engine::Object>> captureMarkers;
  std::vector<engine::Ref<engine::Collider>> captureColliders;
  std::vector<PairFlag> interactionFlag;
  std::vector<PairFlag> captureFlag;
  std::vector<PairFlag> loseFlag;
  engine::Ref<engine::Object> loseScreen;
  engine::Ref<engine::Object> winScreen;
  engine::Ref<engine::Object> spoke;
  engine::Ref<Cameras::SmoothFollow> cam;
  engine::Ref<engine::Object> cupBoard;
  engine::Ref<engine::Object> wall;
  engine::Ref<engine::Object> hill;
  engine::Ref<engine::Transform> finalCameraPos;

 private:
  void SubscribePair(int index, float timeShift);
  // A step of pair `index`'s timeline: a saved pair skips every step still to come.
  void AfterUnlessSaved(int index, double seconds, std::function<void()> step);
  void Fail(int index);
  void Shoot(int index);
  void CheckPairs();
  // A saving capture of pair `index` by its item: the item falls on the soldier.
  void CaptureItem(int index, engine::Object& item, double soldierDiesAfter);
  void WinCheck();
  void ChickenDance();
  void SetCapturable(int index, bool capturable);
  static bool All(const std::vector<PairFlag>& flags);
};

}  // namespace Gameplay::LevelScripts
