/*
 * Ties a NavAgent to the world's NavigationSystem: enabling joins it, disabling leaves it, and
 * destination requests are passed on to it. The system is looked up on each use, and without one
 * these steps do nothing. The path state is only read here, not set.
 */
#include "engine/navigation/nav_agent.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void NavAgent::Bind(Registry& r) {
  // Scenes reach SetDestinationTo under the name "SetDestination"; the version that takes a Vec3
  // is not bound.
  r.Type<NavAgent>()
      .Field("speed", &NavAgent::speed)
      .Field("acceleration", &NavAgent::acceleration)
      .Field("angularSpeed", &NavAgent::angularSpeed)
      .Field("stoppingDistance", &NavAgent::stoppingDistance)
      .Field("radius", &NavAgent::radius)
      .Field("height", &NavAgent::height)
      .Method("SetDestination", &NavAgent::SetDestinationTo);
}

namespace {

void RequireAtLeastZero(const char* field, float value) {
  // The negated test refuses NaN as well, which value < 0 would let through.
  if (!(value >= 0.f)) throw FieldError(std::string(field) + ": must be 0 or more, got " + NumberText(value));
}

void RequirePositive(const char* field, float value) {
  if (!(value > 0.f)) throw FieldError(std::string(field) + ": must be more than 0, got " + NumberText(value));
}

}  // namespace

void NavAgent::Validate() const {
  RequireAtLeastZero("speed", speed);
  RequireAtLeastZero("acceleration", acceleration);
  RequireAtLeastZero("angularSpeed", angularSpeed);
  RequireAtLeastZero("stoppingDistance", stoppingDistance);
  RequirePositive("radius", radius);
  RequirePositive("height", height);
}

NavigationSystem* NavAgent::system() const { return world().FindSystem<NavigationSystem>(); }

bool NavAgent::SetDestination(Vec3 target) {
  NavigationSystem* s = system();
  // The enabled test comes first, so a disabled agent gets false without the system being asked.
  return IsActiveAndEnabled() && s && s->SetDestination(*this, target);
}

// Without a path destination_ may be no more than its initial zero, so hasPath_ must be tested
// first.
Vec3 NavAgent::destination() const { return hasPath_ ? destination_ : transform().position(); }

void NavAgent::OnEnable() {
  if (NavigationSystem* s = system()) s->Join(*this);
}

void NavAgent::OnDisable() {
  if (NavigationSystem* s = system()) s->Leave(*this);
}

void NavAgent::OnDestroy() {
  // The object's colliders keep counting as moving while this agent exists; removed alone,
  // it gives them back. (When the whole object goes, so do they.)
  if (object().IsDestroyed()) return;
  if (NavigationSystem* s = system()) s->ReleaseColliders(*this);
}

void NavAgent::SetDestinationTo(Transform* target) {
  // A null target leaves the current path as it is.
  if (target) SetDestination(target->position());
}

}  // namespace engine
