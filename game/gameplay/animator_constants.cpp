/*
 * Ties each Animations value to its identifier text, its animator parameter and that parameter's
 * hash. kNames supplies the strings, the static fields hash them during static initialization, and
 * kHashByValue leads from an enum value back to its field. Both tables are indexed by the
 * enumerator's number, so a new enumerator needs kAnimationCount raised and an entry at the same
 * position in each. Too few entries still compile, leaving an empty name or a null pointer at the
 * end.
 */
#include "game/gameplay/animator_constants.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/scene/registry.hpp"

namespace Gameplay {

namespace {

using Animations = AnimatorConstants::Animations;

// Two strings, because an identifier must be legal C++ and a parameter need not be:
// TwoPistolShootSide stands for "2PistolShootSide", which starts with a digit. Bind uses the
// first, hashing the second.
struct Name {
  std::string_view identifier;
  std::string_view parameter;
};

// In enumeration order.
constexpr std::array<Name, AnimatorConstants::kAnimationCount> kNames = {{
    {"Move", "Move"},
    {"Crouch", "Crouch"},
    {"Dying", "Dying"},
    {"Aiming", "Aiming"},
    {"Capture", "Capture"},
    {"Idle", "Idle"},
    {"Pose1", "Pose1"},
    {"Pose2", "Pose2"},
    {"ChickenDance", "ChickenDance"},
    {"Rope", "Rope"},
    {"FallBack", "FallBack"},
    {"FallBackDown", "FallBackDown"},
    {"Push", "Push"},
    {"ElectricShock", "ElectricShock"},
    {"Suicide", "Suicide"},
    {"JumpFwd", "JumpFwd"},
    {"CombPlay", "CombPlay"},
    {"CombPlayFail", "CombPlayFail"},
    {"FallLeftLevelStair", "FallLeftLevelStair"},
    {"FallBackLevelStair", "FallBackLevelStair"},
    {"Opleuxa", "Opleuxa"},
    {"OpleuxaHit", "OpleuxaHit"},
    {"BananaSlip", "BananaSlip"},
    {"AimingLook", "AimingLook"},
    {"TwoPistolShootSide", "2PistolShootSide"},
    {"PushButton", "PushButton"},
    {"Pull", "Pull"},
    {"LookAtPlayers", "LookAtPlayers"},
    {"ShootGuardian", "ShootGuardian"},
}};

// Turns an enum value into a table index or throws, which guards the public lookups against stray
// integers cast to Animations. With 29 entries, 0 to 28 pass, while -1 and 29 throw.
size_t CheckedIndex(Animations ani) {
  // Kept signed so that a negative value fails the lower bound and appears as negative in the
  // message.
  auto value = static_cast<int32_t>(ani);
  if (value < 0 || value >= AnimatorConstants::kAnimationCount)
    throw std::out_of_range(
        "Specified argument was out of the range of valid values. (Parameter 'ani') Actual value was " +
        std::to_string(value) + ".");
  return static_cast<size_t>(value);
}

// Skips CheckedIndex, since the definitions below pass only named enumerators. kNames is
// constexpr, so the strings are ready when these initializers run.
int HashOf(Animations ani) { return engine::Animator::StringToHash(kNames[static_cast<size_t>(ani)].parameter); }

}  // namespace

const int AnimatorConstants::Move = HashOf(Animations::Move);
const int AnimatorConstants::Crouch = HashOf(Animations::Crouch);
const int AnimatorConstants::Dying = HashOf(Animations::Dying);
const int AnimatorConstants::Aiming = HashOf(Animations::Aiming);
// Its place here, ahead of Capture, doesn't affect the result: HashOf picks the row by enum value,
// here 8, not by definition order.
const int AnimatorConstants::ChickenDance = HashOf(Animations::ChickenDance);
const int AnimatorConstants::Capture = HashOf(Animations::Capture);
const int AnimatorConstants::Idle = HashOf(Animations::Idle);
const int AnimatorConstants::Pose1 = HashOf(Animations::Pose1);
const int AnimatorConstants::Pose2 = HashOf(Animations::Pose2);
const int AnimatorConstants::Rope = HashOf(Animations::Rope);
const int AnimatorConstants::FallBack = HashOf(Animations::FallBack);
const int AnimatorConstants::FallBackDown = HashOf(Animations::FallBackDown);
const int AnimatorConstants::Push = HashOf(Animations::Push);
const int AnimatorConstants::ElectricShock = HashOf(Animations::ElectricShock);
const int AnimatorConstants::Suicide = HashOf(Animations::Suicide);
const int AnimatorConstants::JumpFwd = HashOf(Animations::JumpFwd);
const int AnimatorConstants::CombPlay = HashOf(Animations::CombPlay);
const int AnimatorConstants::CombPlayFail = HashOf(Animations::CombPlayFail);
const int AnimatorConstants::FallLeftLevelStair = HashOf(Animations::FallLeftLevelStair);
const int AnimatorConstants::FallBackLevelStair = HashOf(Animations::FallBackLevelStair);
const int AnimatorConstants::Opleuxa = HashOf(Animations::Opleuxa);
const int AnimatorConstants::OpleuxaHit = HashOf(Animations::OpleuxaHit);
const int AnimatorConstants::BananaSlip = HashOf(Animations::BananaSlip);
const int AnimatorConstants::AimingLook = HashOf(Animations::AimingLook);
// Hashes the parameter in row 24, "2PistolShootSide", not the field's own name.
const int AnimatorConstants::TwoPistolShootSide = HashOf(Animations::TwoPistolShootSide);
const int AnimatorConstants::PushButton = HashOf(Animations::PushButton);
const int AnimatorConstants::Pull = HashOf(Animations::Pull);
const int AnimatorConstants::LookAtPlayers = HashOf(Animations::LookAtPlayers);
const int AnimatorConstants::ShootGuardian = HashOf(Animations::ShootGuardian);

namespace {

// Addresses are constants, so this table is ready before any hash is computed.
constexpr std::array<const int*, AnimatorConstants::kAnimationCount> kHashByValue = {
    &AnimatorConstants::Move,
    &AnimatorConstants::Crouch,
    &AnimatorConstants::Dying,
    &AnimatorConstants::Aiming,
    &AnimatorConstants::Capture,
    &AnimatorConstants::Idle,
    &AnimatorConstants::Pose1,
    &AnimatorConstants::Pose2,
    &AnimatorConstants::ChickenDance,
    &AnimatorConstants::Rope,
    &AnimatorConstants::FallBack,
    &AnimatorConstants::FallBackDown,
    &AnimatorConstants::Push,
    &AnimatorConstants::ElectricShock,
    &AnimatorConstants::Suicide,
    &AnimatorConstants::JumpFwd,
    &AnimatorConstants::CombPlay,
    &AnimatorConstants::CombPlayFail,
    &AnimatorConstants::FallLeftLevelStair,
    &AnimatorConstants::FallBackLevelStair,
    &AnimatorConstants::Opleuxa,
    &AnimatorConstants::OpleuxaHit,
    &AnimatorConstants::BananaSlip,
    &AnimatorConstants::AimingLook,
    &AnimatorConstants::TwoPistolShootSide,
    &AnimatorConstants::PushButton,
    &AnimatorConstants::Pull,
    &AnimatorConstants::LookAtPlayers,
    &AnimatorConstants::ShootGuardian,
};

}  // namespace

// Goes from value to pointer to field: Capture is 4, so entry 4 is read and the Capture field
// returned. Call it after static initialization, when the fields hold their hashes.
int AnimatorConstants::GetAnimationHash(Animations ani) { return *kHashByValue[CheckedIndex(ani)]; }

std::string_view AnimatorConstants::ParameterName(Animations ani) { return kNames[CheckedIndex(ani)].parameter; }

void AnimatorConstants::Bind(engine::Registry& r) {
  std::vector<std::string> identifiers;
  // Only names are handed over, without numbers, so their order has to stay that of the
  // enumeration.
  for (const Name& n : kNames) identifiers.emplace_back(n.identifier);
  r.Enum<Animations>(std::move(identifiers));
}

}  // namespace Gameplay
