#pragma once
// The body stances a renderer draws. A controller's states name them, so what a player sees
// follows the animator while the renderer knows no game's animation names.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Stance {
  Idle,  // standing at ease
  Walk,
  Run,
  Crouch,   // low on bent knees, hands forward
  Look,     // standing, head turned
  Aim,      // both arms straight ahead
  ArmsOut,  // both arms straight out to the sides
  ArmsUp,   // both arms above the head
  HandsOnHips,
  Dance,
  Push,   // leaning into something with both hands
  Press,  // one hand reaching forward
  Pull,   // leaning back, hands forward
  Slap,   // one arm sweeping across
  Kick,   // one leg swinging forward
  Jump,
  Shake,     // jittering in shock
  Slump,     // sagging forward, knees giving
  Dive,      // thrown forward, arms first
  FallBack,  // falling onto the back, then lying there
  FallSide,  // falling onto the left side, then lying there
  Collapse,  // crumpling dead onto the back
};

std::string_view StanceName(Stance stance);
// The stance of this name, as controller files spell it ("idle", "fallBack").
std::optional<Stance> StanceNamed(std::string_view name);
// Every name, comma-separated, for messages that list what is allowed.
std::string StanceNameList();

}  // namespace engine
