/*
 * Calls the relay components' callbacks directly, without waiting for physics to produce a
 * contact, and watches the effect through events wired up in the scene. Each event switches on an
 * object that starts inactive, so finding it active shows that the event fired.
 */
#include <gtest/gtest.h>

#include "engine/physics/sphere_collider.hpp"
#include "game/gameplay/interactions/on_bullet_collide.hpp"
#include "game/gameplay/interactions/particle_collision.hpp"
#include "game/gameplay/interactions/trigger_event_relay.hpp"
#include "game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::Interactions::OnBulletCollide;
using Gameplay::Interactions::TriggerEventRelay;

TEST(RelaysTest, TriggerRelayFiltersByTagAndAnEmptyTagMatchesEveryCollider) {
  struct Case {
    const char* otherTag;
    const char* visitorTag;
    bool relayed;
  } cases[] = {{"", "Untagged", true}, {"", "Player", true}, {"Player", "Player", true}, {"Player", "Enemy", false}};
  // Nothing switches the objects off again, so each case needs a fresh world.
  for (const Case& c : cases) {
    GameWorld g;
    g.LoadScene(std::string(R"([
      {"id": "zone", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": "Gameplay.Interactions.TriggerEventRelay", "otherTag": ")") +
                c.otherTag + R"(",
         "onTriggerEnter": [{"target": "@entered", "method": "SetActive", "arg": true}],
         "onTriggerExit": [{"target": "@left", "method": "SetActive", "arg": true}]}]},
      {"id": "visitor", "tag": ")" +
                c.visitorTag + R"(", "components": [{"type": "SphereCollider"}]},
      {"id": "entered", "active": false},
      {"id": "left", "active": false}])");
    auto& relay = g.Get<TriggerEventRelay>("zone");
    auto& visitor = g.Get<engine::SphereCollider>("visitor");
    // Enter and exit light up separate objects, so a relay that handled only one of them, or
    // swapped them, could not pass by way of the other.
    relay.OnTriggerEnter(visitor);
    relay.OnTriggerExit(visitor);
    EXPECT_EQ(g.Find("entered").activeSelf(), c.relayed) << c.otherTag << " / " << c.visitorTag;
    EXPECT_EQ(g.Find("left").activeSelf(), c.relayed) << c.otherTag << " / " << c.visitorTag;
  }
}

TEST(RelaysTest, ABulletHitReachesOnlyAnObjectWithParticleCollision) {
  GameWorld g;
  g.LoadScene(R"([
    {"id": "gun", "components": [{"type": "Gameplay.Interactions.OnBulletCollide"}]},
    {"id": "target", "components": [{"type": "Gameplay.Interactions.ParticleCollision",
      "onCollision": [{"target": "@hit", "method": "SetActive", "arg": true}]}]},
    {"id": "wall"},
    {"id": "hit", "active": false}])");
  auto& gun = g.Get<OnBulletCollide>("gun");
  // The wall has no ParticleCollision, so the hit must simply be ignored. It has to be tried
  // before the target, because "hit" stays active once switched on and this check would then prove
  // nothing.
  gun.OnParticleCollision(g.Find("wall"));
  EXPECT_FALSE(g.Find("hit").activeSelf());
  gun.OnParticleCollision(g.Find("target"));
  EXPECT_TRUE(g.Find("hit").activeSelf());
}

}  // namespace
}  // namespace game::testing
