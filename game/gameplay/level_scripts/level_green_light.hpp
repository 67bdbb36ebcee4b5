#pragma once
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "game/gameplay/interactions/doll_controller.hpp"

namespace engine {
class Object;
class Registry;
class Transform;
}  // namespace engine

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace Gameplay {
class ClockTimer;
class SetAnimationTrigger;
}  // namespace Gameplay

namespace Gameplay::LevelScripts {

// The green light level: a doll watches the field while the clock runs. The player captures
// the doll, walks it into the two guards and kicks them down (100 coins each); then the
// camera glides to the final view, the survivors run to their marks and dance, 300 coins
// more, and the win screen. Losing is left to the hazard zones of the scene.
class LevelGreenLight final : public Interactions::DollLevel {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelGreenLight";
  static void Bind(engine::Registry& r);

  void Validate() const override;
  void Start() override;

  void CaptureDoll();
  void KillLeftSoldier() override;
  void KillRightSoldier() override;
  void BothSoldiersKilled() override;

 private:
  void KillSoldier(const std::vector<engine::Ref<engine::Object>>& markers, engine::Ref<SetAnimationTrigger> guard);
  void EaseCameraBack();
  void SendSurvivorToMark(engine::Object& survivor, engine::Transform& mark);

  std::vector<engine::Ref<engine::Object>> survivalists;
  std::vector<engine::Ref<engine::Transform>> survivalistsLookTargets;
  engine::Ref<Interactions::DollController> dollController;
  engine::Ref<SetAnimationTrigger> guardOneTrigger;  // the right guard
  engine::Ref<SetAnimationTrigger> guardTwoTrigger;  // the left guard
  engine::Ref<Cameras::SmoothFollow> cameraSmoothFollow;
  engine::Ref<engine::Transform> cameraFinalTarget;
  engine::Ref<ClockTimer> clock;
  engine::Ref<engine::Object> winScreen;
  std::vector<engine::Ref<engine::Object>> leftSoliderMarkers;
  std::vector<engine::Ref<engine::Object>> rightSoliderMarkers;

  // Keeps the watching pause from stopping a clock that the finale has launched again.
  bool needPauseClock = true;
};

}  // namespace Gameplay::LevelScripts
