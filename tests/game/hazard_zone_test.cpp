/*
 * Checks a trigger zone that catches a tagged body once it has stayed inside long enough, and the
 * parts that react to the catch. ZoneScene turns a ZoneSetup into a scene, Zone loads it and moves
 * the visitor in and out, and the world's trace, settings and object states show what followed.
 * Moving the visitor does nothing by itself: the stay is counted only while frames run. Other
 * tests call the lose component and the collider switch directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "game/gameplay/collider_enabler.hpp"
#include "game/gameplay/lose_component.hpp"
#include "game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::ColliderEnabler;
using Gameplay::LoseComponent;
using Movement::CharacterMovement;

constexpr const char* kKey = "ZoneCaught";

// The defaults describe a zone that fires after one second on a visitor able to lose; a test
// changes only the fields it is about.
struct ZoneSetup {
  std::string zoneTag = "Untagged";
  std::string visitorTag = "Player";
  float inTime = 1.f;
  // Pasted into the JSON unescaped, so it must hold no quotes or backslashes.
  std::string key = kKey;
  bool visitorCanLose = true;
  bool zoneHasParts = true;  // shot, aiming guard and guard's agent
};

// A zone at the origin watched by a guard, and a visitor parked outside it until moved in.
std::string ZoneScene(const ZoneSetup& s) {
  std::string zone = R"({"type": "Gameplay.Interactions.DeadZoneTrigger", "inTime": )" + std::to_string(s.inTime) +
                     R"(, "enabledByPrefs": ")" + s.key + "\"" +
                     (s.zoneHasParts ? R"(, "particle": "@shot", "SetAimTrigger": "@guard", "agent": "@guard")" : "") +
                     "}";
  std::string lose =
      s.visitorCanLose
          ? R"(, {"type": "Gameplay.LoseComponent", "loseScreen": "@loseScreen", "winScreen": "@winScreen"})"
          : "";
  // The zone's box spans -2 to 2 in x and z. The visitor starts at z = -10, well outside, and the
  // floor reaches 15 units each way, so it lies under both the visitor and the guard. The two
  // screens start inactive so that a test can see one come up.
  return R"([
    {"id": "floor", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [30, 1, 30],
                                    "navigation": "walkable"}]},
    {"id": "zone", "tag": ")" +
         s.zoneTag + R"(", "components": [
      {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 4]}, )" +
         zone + R"(]},
    {"id": "shot", "components": [{"type": "ParticleEmitter", "burst": 5, "rate": 0, "loop": false, "duration": 0.1},
                                  {"type": "SoundSource", "sound": "shot"}]},
    {"id": "guard", "position": [6, 0, 6], "components": [
      {"type": "NavAgent"}, {"type": "Animator"}, {"type": "Gameplay.SetAnimationTrigger", "ani": "@guard"}]},
    {"id": "visitor", "tag": ")" +
         s.visitorTag + R"(", "position": [0, 0, -10], "components": [
      {"type": "RigidBody", "isKinematic": true},
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8})" +
         lose + R"(]},
    {"id": "winScreen", "active": false},
    {"id": "loseScreen", "active": false}])";
}

struct Zone {
  GameWorld g;
  explicit Zone(const ZoneSetup& s = {}) { g.LoadScene(ZoneScene(s)); }
  void Enter() { g.Find("visitor").transform().SetPosition({0.f, 0.f, 0.f}); }
  void Leave() { g.Find("visitor").transform().SetPosition({0.f, 0.f, -10.f}); }
  size_t Fired() { return g.Trace("zone", "zone").size(); }
  // The events from the zone's firing on, in order: kind, object, then param or component, and value.
  std::vector<std::string> Effects() {
    std::vector<std::string> out;
    for (const Json& e : g.world.trace().recorded()) {
      // Skips what was recorded before the first zone event. Once that line is in, out is no
      // longer empty and later events of any kind are kept.
      if (out.empty() && e["kind"] != "zone") continue;
      std::string line = e["kind"].get<std::string>() + " " + e["object"].get<std::string>();
      for (const char* key : {"param", "component"})
        if (e.contains(key)) line += " " + e[key].get<std::string>();
      // dump writes JSON, so strings keep their quotes and booleans read true or false; the
      // expected lines must be spelled that way.
      if (e.contains("value")) line += " " + e["value"].dump();
      out.push_back(line);
    }
    return out;
  }
};

TEST(HazardZoneTest, ABodyThatStaysLosesAndTheZoneShootsAimsAndStopsItsGuardOnce) {
  Zone z;
  z.Enter();
  // 0.9 s is short of the one second stay, and the next 0.2 s takes the total to 1.1 s, past it.
  z.g.Run(0.9);
  EXPECT_EQ(z.Fired(), 0u);
  z.g.Run(0.2);
  ASSERT_EQ(z.Fired(), 1u);
  // Counted in physics steps from the first one inside.
  EXPECT_NEAR(z.g.Trace("zone")[0]["t"].get<double>(), 1.0, 0.06);
  EXPECT_EQ(z.Effects(),
            (std::vector<std::string>{"zone zone \"visitor\"", "lose visitor", "active loseScreen true",
                                      "active visitor false", "particle shot \"play\"", "sound shot \"shot\"",
                                      "trigger guard Aiming", "enabled guard NavAgent false"}));
  EXPECT_TRUE(CharacterMovement::Locked);
  EXPECT_EQ(z.g.settings->GetInt(kKey, 0), 1);

  // Spent: the body coming back (still tagged) sets nothing off again.
  z.g.Find("visitor").SetActive(true);
  // Losing switched the visitor off where it stood, so it is back inside the zone; two seconds is
  // twice the stay time.
  z.g.Run(2);
  EXPECT_EQ(z.Fired(), 1u);
  EXPECT_EQ(z.g.Trace("particle").size(), 1u);
  EXPECT_EQ(z.g.Triggers("guard"), (std::vector<std::string>{"Move", "Aiming"}));  // its default, then the aim
}

TEST(HazardZoneTest, StayTimeAddsUpOverVisitsUnlessTheZoneIsAnAttackTrigger) {
  struct Case {
    const char* name;
    const char* zoneTag;
    const char* visitorTag;
    float inTime;
    std::vector<double> visits;  // seconds inside, then outside, then inside...
    bool fires;
  } cases[] = {
      {"visits add up", "Untagged", "Player", 1.f, {0.6, 0.3, 0.6}, true},
      {"each visit from zero", "AttackTrigger", "Player", 1.f, {0.6, 0.3, 0.6}, false},
      {"one long visit", "AttackTrigger", "Player", 1.f, {1.2}, true},
      {"no stay time", "Untagged", "Player", 0.f, {0.1}, true},
      {"another tag", "Untagged", "Enemy", 0.5f, {2}, false},
      {"another tag, attack zone", "AttackTrigger", "Enemy", 0.5f, {2}, false},
  };
  for (const Case& c : cases) {
    ZoneSetup setup;
    setup.zoneTag = c.zoneTag;
    setup.visitorTag = c.visitorTag;
    setup.inTime = c.inTime;
    Zone z(setup);
    // Even entries are time inside, odd ones time outside. {0.6, 0.3, 0.6} makes 1.2 s inside:
    // enough for a one second zone that sums its visits, but no single visit of 0.6 s is enough
    // for an AttackTrigger zone.
    for (size_t i = 0; i < c.visits.size(); ++i) {
      if (i % 2 == 0)
        z.Enter();
      else
        z.Leave();
      z.g.Run(c.visits[i]);
    }
    z.Leave();
    z.g.Run(0.1);
    EXPECT_EQ(z.Fired(), c.fires ? 1u : 0u) << c.name;
  }
}

TEST(HazardZoneTest, AZoneThatCausedALossIsGoneOnReloadUnlessItsKeyIsBlank) {
  for (const char* key : {kKey, "  "}) {
    ZoneSetup setup;
    setup.key = key;
    Zone z(setup);
    z.Enter();
    z.g.Run(1.5);
    ASSERT_EQ(z.Fired(), 1u) << '"' << key << '"';
    // The settings belong to the GameWorld and outlive the scene, so the flag written by the catch
    // is there for the second load. No frame runs before the check, so the zone must be switched
    // off during the load itself.
    z.g.world.UnloadScene();
    z.g.LoadScene(ZoneScene(setup));
    EXPECT_EQ(z.g.Find("zone").activeSelf(), std::string(key) != kKey) << '"' << key << '"';
  }
}

TEST(HazardZoneTest, AZoneWithoutItsOptionalPartsStillFiresAndIsSpent) {
  ZoneSetup setup;
  setup.visitorCanLose = false;
  setup.zoneHasParts = false;
  Zone z(setup);
  z.Enter();
  // Three times the stay time, so a zone that wasn't spent would have fired again.
  z.g.Run(3);
  EXPECT_EQ(z.Fired(), 1u);
  EXPECT_FALSE(z.g.Find("loseScreen").activeSelf());
  EXPECT_TRUE(z.g.Find("visitor").activeSelf());
  EXPECT_TRUE(z.g.Trace("particle").empty());
  EXPECT_FALSE(CharacterMovement::Locked);
}

TEST(HazardZoneTest, LoseActsOnceAndNeverAfterAWin) {
  struct Case {
    const char* name;
    bool won;
    bool losesFirst;
  } cases[] = {{"the win screen is up", true, false}, {"lost already", false, true}};
  for (const Case& c : cases) {
    Zone z;
    LoseComponent& lose = z.g.Get<LoseComponent>("visitor");
    if (c.losesFirst) {
      lose.Lose();
      // Undoes the first loss by hand; otherwise a second one that did act would leave the same
      // state and go unseen.
      z.g.Find("loseScreen").SetActive(false);
      z.g.Find("visitor").SetActive(true);
      CharacterMovement::Locked = false;
    }
    z.g.Find("winScreen").SetActive(c.won);
    lose.Lose();
    EXPECT_FALSE(z.g.Find("loseScreen").activeSelf()) << c.name;
    EXPECT_TRUE(z.g.Find("visitor").activeSelf()) << c.name;
    EXPECT_FALSE(CharacterMovement::Locked) << c.name;
    EXPECT_EQ(z.g.Trace("lose").size(), c.losesFirst ? 1u : 0u) << c.name;
  }
}

// The shared cast: the guard's stop (Move) in the frame of the aim must not pull him out of it.
TEST(HazardZoneTest, TheCaughtGuardFixtureEndsWithTheGuardAimingAndEveryBodyLocked) {
  GameWorld g;
  g.LoadSceneFile(fs::path(HAUNT_SOURCE_DIR) / "tests/fixtures/scenes/guard_zone.json");
  g.Run(6);
  EXPECT_TRUE(g.Get<engine::Animator>("guard").IsInState("Aiming"));
  EXPECT_TRUE(CharacterMovement::Locked);
  EXPECT_FALSE(g.Find("runner").activeSelf());
}

TEST(HazardZoneTest, TheColliderEnablerSwitchesItsWholeList) {
  GameWorld g;
  g.LoadScene(R"([{"id": "guard", "components": [
    {"type": "CapsuleCollider"}, {"type": "BoxCollider", "isTrigger": true},
    {"type": "Gameplay.ColliderEnabler", "comps": ["@guard:CapsuleCollider", "@guard:BoxCollider"]}]}])");
  auto& enabler = g.Get<ColliderEnabler>("guard");
  // Off comes first, so Enable is tested on colliders known to be disabled.
  for (bool on : {false, true}) {
    on ? enabler.Enable() : enabler.Disable();
    EXPECT_EQ(g.Get<engine::CapsuleCollider>("guard").enabled(), on);
    EXPECT_EQ(g.Get<engine::BoxCollider>("guard").enabled(), on);
  }
  // A bare @guard names no collider type, and this guard has only a RigidBody and the enabler, so
  // the load must throw with the field, the list index and the object in its message.
  try {
    g.LoadScene(R"([{"id": "guard", "components": [{"type": "RigidBody"},
      {"type": "Gameplay.ColliderEnabler", "comps": ["@guard"]}]}])");
    ADD_FAILURE() << "an object with no collider passed for one";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(R"(comps: [0]: object "guard" has no collider)"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace game::testing
