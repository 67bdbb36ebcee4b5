#pragma once
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/level_scripts/level_script.hpp"

namespace engine {
class Object;
class ParticleEmitter;
class Transform;
}  // namespace engine

namespace Cameras {
class SmoothFollow;
}  // namespace Cameras

namespace Gameplay::LevelScripts {

// One entry of a scene-set flag array. A plain bool vector packs its entries, so the scene
// reader could not fill them one by one.
struct Flag {
  bool value = false;
};
void ReadField(const engine::Json& v, Flag& out, const engine::RefResolver& r);

// The shoot range: the captured soldier shoots the three gates open and then himself; the
// spirit, free again, drops columns onto the podium's turning VIPs. A VIP under a falling
// column dies; the count of the dead after each column decides the level.
class LevelShootRange final : public LevelScript {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LevelScripts.LevelShootRange";
  static void Bind(engine::Registry& r);

  static constexpr int kCoinsPerBody = 100;
  static constexpr int kGates = 3;
  static constexpr int kColumns = 3;
  static constexpr int kVipsNamed = 2;
  static constexpr int kGuides = 4;
  static constexpr double kShootLabelFor = 2.0;
  static constexpr double kColumnSettlesAfter = 1.1;
  static constexpr double kLoseScreenAfter = 3.0;
  static constexpr double kWinScreenAfter = 4.0;
  static constexpr float kPodiumFieldOfView = 80.f;
  static constexpr float kFollowFieldOfView = 65.f;
  static constexpr float kPodiumEase = 3.f;

  void CaptureSoldier();
  void Shoot();
  void GateOne() { Gate(0); }
  void GateTwo() { Gate(1); }
  void GateThree() { Gate(2); }
  void CheckAllGate();
  void CaptureColumnOne() { Column(0); }
  void CaptureColumnTwo() { Column(1); }
  void CaptureColumnThree() { Column(2); }
  void VipOne() { Vip(0); }
  void VipTwo() { Vip(1); }
  void EnterPodiumZone();
  void ExitPodiumZone();

  // Arrays shorter than the sequences index, and parts they reach without looking.
  void Validate() const override;
  void Start() override;

  engine::Ref<engine::Object> shootScreen;
  engine::Ref<engine::Object> winScreen;
  engine::Ref<engine::Object> loseScreen;
  engine::Ref<engine::Object> shootLabel;
  engine::Ref<engine::ParticleEmitter> shootParticles;
  engine::Ref<engine::Object> spoke;
  engine::Ref<Cameras::SmoothFollow> cam;
  engine::Ref<engine::Object> soldier;
  engine::Ref<engine::Object> camSoldier;
  std::vector<Flag> gateOpened = std::vector<Flag>(kGates);
  std::vector<engine::Ref<engine::Object>> arrows;
  std::vector<engine::Ref<engine::Object>> markers;
  std::vector<engine::Ref<engine::Object>> columns;
  std::vector<Flag> columnsUsed;
  std::vector<Flag> vipDead;
  std::vector<engine::Ref<engine::Object>> vips;
  std::vector<engine::Ref<engine::Object>> survs;
  engine::Ref<engine::Transform> podium;
  engine::Ref<engine::Transform> podiumCameraTarget;

 private:
  void Gate(int i);
  void Column(int i);
  void SettleColumn(engine::Object& column);
  void CheckColumn();
  void Vip(int i);
  void Win();
  // Gives control back to the spirit, leaving the camera where it looks.
  void WakeSpirit();

  engine::Subscription camDisp;
};

}  // namespace Gameplay::LevelScripts
