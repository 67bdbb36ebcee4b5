#pragma once
// A world with physics and navigation installed, floors and obstacles made of box colliders,
// and agents; frames run at 1/60 s.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/navigation/nav_agent.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine::testing {

inline constexpr float kFrame = 1.f / 60.f;

// What the walker that drives agents reads as walking (the rest is "stopped").
inline bool WalkerSeesMoving(const NavAgent& agent) {
  return glm::length(agent.velocity()) > 0.3f && agent.remainingDistance() > 1.1f * agent.stoppingDistance;
}

inline bool Inside(Vec3 p, Vec3 boxCenter, Vec3 boxSize, float margin) {
  Vec3 d = glm::abs(p - boxCenter) - boxSize * 0.5f;
  return d.x < margin && d.z < margin;
}

class NavigationFixture : public ::testing::Test {
 protected:
  NavigationFixture() {
    world.log().SetEcho(false);
    InstallPhysics(world);
    navigation = &InstallNavigation(world);
  }

  BoxCollider& Box(Vec3 center, Vec3 size, Collider::NavArea area, Vec3 eulerDegrees = Vec3(0.f)) {
    Object& o = world.CreateObject(area == Collider::NavArea::Walkable ? "floor" : "obstacle");
    o.transform().SetPosition(center);
    o.transform().SetEulerAngles(eulerDegrees);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetNavArea(area);
    return box;
  }
  // A floor whose top face is at y = top.
  BoxCollider& Floor(Vec3 centerXZ, Vec3 size, float top = 0.f) {
    return Box(Vec3(centerXZ.x, top - size.y * 0.5f, centerXZ.z), size, Collider::NavArea::Walkable);
  }
  // An obstacle standing on the floor at y = 0.
  BoxCollider& Obstacle(Vec3 centerXZ, Vec3 size) {
    return Box(Vec3(centerXZ.x, size.y * 0.5f, centerXZ.z), size, Collider::NavArea::Obstacle);
  }
  NavAgent& Agent(Vec3 position) {
    Object& o = world.CreateObject("walker");
    o.transform().SetPosition(position);
    return o.AddComponent<NavAgent>();
  }

  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(kFrame);
  }
  void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.f + 0.5f)); }
  // Runs frames until `done` holds (true) or `seconds` pass (false).
  template <class Done>
  bool RunUntil(float seconds, Done done) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) {
      world.Frame(kFrame);
      if (done()) return true;
    }
    return false;
  }

  World world;
  NavigationSystem* navigation = nullptr;
};

}  // namespace engine::testing
