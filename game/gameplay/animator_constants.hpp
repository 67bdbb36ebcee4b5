#pragma once
// The game's animation vocabulary: every animator parameter the code fires, by identifier.
#include <cstdint>
#include <string_view>

namespace engine {
class Registry;
}

namespace Gameplay {

class AnimatorConstants {
 public:
  enum class Animations : int32_t {
    Move,
    Crouch,
    Dying,
    Aiming,
    Capture,
    Idle,
    Pose1,
    Pose2,
    ChickenDance,
    Rope,
    FallBack,
    FallBackDown,
    Push,
    ElectricShock,
    Suicide,
    JumpFwd,
    CombPlay,
    CombPlayFail,
    FallLeftLevelStair,
    FallBackLevelStair,
    Opleuxa,
    OpleuxaHit,
    BananaSlip,
    AimingLook,
    TwoPistolShootSide,
    PushButton,
    Pull,
    LookAtPlayers,
    ShootGuardian,
  };
  static constexpr int kAnimationCount = 29;

  AnimatorConstants() = delete;

  // The animator's hash of each identifier's parameter name. Defined (and so hashed) in
  // this order, which differs from the enumeration's only in ChickenDance.
  static const int Move;
  static const int Crouch;
  static const int Dying;
  static const int Aiming;
  static const int ChickenDance;
  static const int Capture;
  static const int Idle;
  static const int Pose1;
  static const int Pose2;
  static const int Rope;
  static const int FallBack;
  static const int FallBackDown;
  static const int Push;
  static const int ElectricShock;
  static const int Suicide;
  static const int JumpFwd;
  static const int CombPlay;
  static const int CombPlayFail;
  static const int FallLeftLevelStair;
  static const int FallBackLevelStair;
  static const int Opleuxa;
  static const int OpleuxaHit;
  static const int BananaSlip;
  static const int AimingLook;
  static const int TwoPistolShootSide;
  static const int PushButton;
  static const int Pull;
  static const int LookAtPlayers;
  static const int ShootGuardian;

  // The hash field named like `ani`; throws std::out_of_range naming "ani" and the value
  // for anything outside the enumeration.
  static int GetAnimationHash(Animations ani);
  // The animator parameter it stands for ("2PistolShootSide").
  static std::string_view ParameterName(Animations ani);

  // Lets scene fields name identifiers ("defaultAnimationTrigger": "ChickenDance").
  static void Bind(engine::Registry& r);
};

}  // namespace Gameplay
