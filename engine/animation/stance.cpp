/*
 * Maps stances to their controller-file spellings and back by scanning one table, which also
 * supplies the list of allowed names.
 */
#include "engine/animation/stance.hpp"

#include <utility>

namespace engine {
namespace {

// A new Stance needs a row here: without one StanceName reports it as "idle" and StanceNamed
// cannot return it. Row order is the order StanceNameList prints.
constexpr std::pair<Stance, std::string_view> kStances[] = {
    {Stance::Idle, "idle"},         {Stance::Walk, "walk"},         {Stance::Run, "run"},
    {Stance::Crouch, "crouch"},     {Stance::Look, "look"},         {Stance::Aim, "aim"},
    {Stance::ArmsOut, "armsOut"},   {Stance::ArmsUp, "armsUp"},     {Stance::HandsOnHips, "handsOnHips"},
    {Stance::Dance, "dance"},       {Stance::Push, "push"},         {Stance::Press, "press"},
    {Stance::Pull, "pull"},         {Stance::Slap, "slap"},         {Stance::Kick, "kick"},
    {Stance::Jump, "jump"},         {Stance::Shake, "shake"},       {Stance::Slump, "slump"},
    {Stance::Dive, "dive"},         {Stance::FallBack, "fallBack"}, {Stance::FallSide, "fallSide"},
    {Stance::Collapse, "collapse"},
};

}  // namespace

std::string_view StanceName(Stance stance) {
  for (const auto& [value, name] : kStances)
    if (value == stance) return name;
  return "idle";
}

// The match is exact, case included: "armsOut" is found, "armsout" gives nullopt.
std::optional<Stance> StanceNamed(std::string_view name) {
  for (const auto& [value, stanceName] : kStances)
    if (stanceName == name) return value;
  return std::nullopt;
}

std::string StanceNameList() {
  std::string list;
  for (const auto& [value, name] : kStances) {
    // No separator before the first name: "idle, walk, run".
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

}  // namespace engine
