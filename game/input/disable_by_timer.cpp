/*
 * Schedules its object's deactivation through the world's scheduler, adding one delayed callback
 * for each StartTimer call.
 */
#include "game/input/disable_by_timer.hpp"

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace Input {

void DisableByTimer::Bind(engine::Registry& r) { r.Type<DisableByTimer>().Field("time", &DisableByTimer::time); }

void DisableByTimer::StartTimer() {
  world().scheduler().After(time, this, [this] { object().SetActive(false); });
}

}  // namespace Input
