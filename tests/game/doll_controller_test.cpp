#include "game/gameplay/interactions/doll_controller.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/rigid_body.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using engine::Vec3;
using Gameplay::Interactions::DollController;

// Stands in for the green light level: writes down each report and when it came.
class RecordingLevel final : public Gameplay::Interactions::DollLevel {
 public:
  // The name scenes use to ask for this component. The type must be registered in a world before a
  // scene naming it is loaded, and each GameWorld has its own registry.
  static constexpr std::string_view kTypeName = "Test.RecordingLevel";
  void KillLeftSoldier() override { Note("KillLeftSoldier"); }
  void KillRightSoldier() override { Note("KillRightSoldier"); }
  void BothSoldiersKilled() override { Note("BothSoldiersKilled"); }

  std::vector<std::pair<std::string, double>> reports;

 private:
  // Stamped with the world's time, the same clock as GameWorld::Now, so a report can be compared
  // directly with the frame that caused it.
  void Note(std::string what) { reports.emplace_back(std::move(what), world().time().time); }
};

// A guard standing on the ground at (x, z): a solid capsule 1.8 high, or (low) a box 0.5 high.
std::string Guard(const std::string& id, const std::string& name, float x, float z, bool low = false) {
  // The capsule spans heights 0 to 1.8 and crosses the doll's probe, which runs at height 1; the
  // low box ends at 0.5 and stays beneath it.
  std::string collider = low ? R"({"type": "BoxCollider", "center": [0, 0.25, 0], "size": [0.8, 0.5, 0.8]})"
                             : R"({"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8})";
  return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) + R"(], "components": [)" + collider + "]}";
}

// The doll at the origin facing +Z, its feet on the ground, without gravity so that only
// steering moves it; the level stand-in; and `extra` objects.
std::string DollScene(const std::string& extra, bool enabled = true) {
  // The mass of 40 is what the capture test expects to see replaced by 1. With `enabled` false the
  // controller is loaded switched off.
  return R"([
    {"id": "level", "components": [{"type": "Test.RecordingLevel"}]},
    {"id": "doll", "components": [
      {"type": "RigidBody", "mass": 40, "useGravity": false, "freezeRotation": true},
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
      {"type": "Animator"},
      {"type": "Input.AxisToVector"}, {"type": "Input.TouchToVector"},
      {"type": "Gameplay.Interactions.DollController", "ani": "@doll", "lvl": "@level", "enabled": )" +
         std::string(enabled ? "true" : "false") + "}]}" + (extra.empty() ? "" : ",\n" + extra) + "]";
}

class DollControllerTest : public ::testing::Test {
 protected:
  DollControllerTest() { game.registry.Type<RecordingLevel>(); }

  // Runs one frame after loading, so tests begin with the scene already started.
  void Load(const std::string& extra, bool enabled = true) {
    game.LoadScene(DollScene(extra, enabled));
    game.RunFrames(1);
  }
  DollController& doll() { return game.Get<DollController>("doll"); }
  engine::Transform& Doll() { return game.Find("doll").transform(); }
  const std::vector<std::pair<std::string, double>>& Reports() { return game.Get<RecordingLevel>("level").reports; }
  std::vector<std::string> ReportNames() {
    std::vector<std::string> names;
    for (const auto& [name, t] : Reports()) names.push_back(name);
    return names;
  }
  // Stands the doll 0.5 in front of the guard at (x, z), facing it along +X; the probe
  // sees it in the next frame.
  void FaceGuardAt(float x, float z) {
    // For a guard at x = 10 the doll stands at 9.1 and the guard's capsule begins at 9.6, which is
    // 0.5 away and well inside the probe's 1.5.
    Doll().SetPositionAndRotation({x - 0.9f, 0, z}, engine::LookRotation(engine::kWorldRight));
  }
  // Far off the line on which the tests place their guards. The doll keeps facing +X, so its probe
  // now runs past empty ground.
  void StepAside() { Doll().SetPosition({0, 0, -20}); }

  GameWorld game;
};

TEST_F(DollControllerTest, KicksOnlyANamedGuardStraightAheadWithinReachAtProbeHeight) {
  // A guard's radius is 0.4, so one at 1.8 begins at 1.4, within the reach of 1.5, and one at 2.0
  // begins at 1.6, beyond it. The guard at the side touches the doll's own capsule, 0.4 + 0.4 =
  // 0.8, and contact alone must not count. The right guard's name is a prefix of the others, so
  // names have to match in full.
  struct Case {
    const char* what;
    std::string guard;
    bool enabled;
    std::vector<std::string> reports;
  };
  // The probe starts 1 up and runs 1.5 ahead; the doll's own capsule holds its start.
  const std::vector<Case> cases = {
      {"left guard within reach", Guard("g", "Soldier_triangle (1)", 0, 1.8f), true, {"KillLeftSoldier"}},
      {"right guard within reach", Guard("g", "Soldier_triangle", 0, 1.8f), true, {"KillRightSoldier"}},
      {"just out of reach", Guard("g", "Soldier_triangle", 0, 2.0f), true, {}},
      {"touching from the side", Guard("g", "Soldier_triangle", 0.8f, 0), true, {}},
      {"under the probe", Guard("g", "Soldier_triangle", 0, 1.0f, true), true, {}},
      {"another name", Guard("g", "Soldier_triangle (2)", 0, 1.8f), true, {}},
      {"the doll switched off", Guard("g", "Soldier_triangle", 0, 1.8f), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld fresh;
    fresh.registry.Type<RecordingLevel>();
    fresh.LoadScene(DollScene(c.guard, c.enabled));
    // The guard stays in front for the whole run, so a kick repeated on later frames would show up
    // as a second report.
    fresh.RunFrames(30);
    std::vector<std::string> names;
    for (const auto& [name, t] : fresh.Get<RecordingLevel>("level").reports) names.push_back(name);
    EXPECT_EQ(names, c.reports);
    const bool kicked = !c.reports.empty();
    EXPECT_EQ(fresh.Triggers("doll"), kicked ? std::vector<std::string>{"Kick"} : std::vector<std::string>{})
        << "one kick, though the guard stays ahead";
  }
}

TEST_F(DollControllerTest, BothDownIsReportedOnceByTheFirstCheckThatFindsThePairWhileTheDollIsOn) {
  // Each kick starts a check of its own. With the right kick at 1.0, the left one's check at 1.5
  // already finds both down. With it at 2.0, that check finds one, and the right one's at 3.5
  // reports. Switched off at 1.0, the doll lets the checks due at 1.5 and 2.0 pass without a
  // report.
  struct Case {
    const char* what;
    std::optional<double> rightKick;  // seconds after the left kick
    std::optional<double> switchOff;  // the level switches the doll off, seconds after the left kick
    int reportingKick;                // whose check (1.5 s later) reports: 0 left, 1 right, -1 none
  };
  const std::vector<Case> cases = {
      {"second kick inside the first's delay", 1.0, {}, 0},
      {"second kick after the first's check", 2.0, {}, 1},
      {"a single kick", {}, {}, -1},
      {"switched off before the check", 0.5, 1.0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld fresh;
    fresh.registry.Type<RecordingLevel>();
    fresh.LoadScene(
        DollScene(Guard("left", "Soldier_triangle (1)", 10, 0) + "," + Guard("right", "Soldier_triangle", 20, 0)));
    fresh.RunFrames(1);
    engine::Transform& doll = fresh.Find("doll").transform();
    // One frame facing the guard at x, then out of the way.
    auto kick = [&](float x) {
      // Facing the guard for exactly one frame gives the kick a known time, which is returned;
      // moving off afterwards leaves the guard out of the probe.
      doll.SetPositionAndRotation({x - 0.9f, 0, 0}, engine::LookRotation(engine::kWorldRight));
      fresh.RunFrames(1);
      doll.SetPosition({0, 0, -20});
      return fresh.Now();
    };
    std::vector<double> kicks = {kick(10)};
    // The small tolerance keeps rounding in the summed frame times from costing an extra frame.
    auto runTo = [&](double since) {
      while (fresh.Now() - kicks[0] < since - 1e-6) fresh.RunFrames(1);
    };
    if (c.rightKick) {
      // Stops one frame early because kick runs a frame itself, so the second kick lands at the
      // intended time.
      runTo(*c.rightKick - fresh.frameTime);
      kicks.push_back(kick(20));
    }
    if (c.switchOff) {
      runTo(*c.switchOff);
      fresh.Get<DollController>("doll").SetEnabled(false);
    }
    // Past the latest check in the cases, at 3.5, so a second report would be caught too.
    runTo(5);

    const auto& reports = fresh.Get<RecordingLevel>("level").reports;
    std::vector<double> both;
    for (const auto& [name, t] : reports)
      if (name == "BothSoldiersKilled") both.push_back(t);
    ASSERT_EQ(both.size(), c.reportingKick < 0 ? 0u : 1u);
    // With no report expected, the index is -1 and must not reach the list of kicks.
    if (c.reportingKick < 0) continue;
    const double due = kicks[c.reportingKick] + DollController::kBothDownDelay;
    EXPECT_GE(both[0], due - 1e-6);
    // The report has to come in the first frame at or after its due time, so it may be late by
    // less than one frame.
    EXPECT_LT(both[0], due + fresh.frameTime);
    EXPECT_FALSE(fresh.Get<DollController>("doll").enabled()) << "it switches itself off after the report";
  }
}

TEST_F(DollControllerTest, KicksReportAtOnceWhateverTheOrder) {
  Load(Guard("right", "Soldier_triangle", 20, 0) + "," + Guard("left", "Soldier_triangle (1)", 10, 0));
  // The right guard goes first here, the reverse of the test above.
  FaceGuardAt(20, 0);
  game.RunFrames(1);
  ASSERT_EQ(ReportNames(), std::vector<std::string>{"KillRightSoldier"});
  EXPECT_DOUBLE_EQ(Reports()[0].second, game.Now());
  StepAside();
  game.RunFrames(10);
  FaceGuardAt(10, 0);
  game.RunFrames(1);
  EXPECT_EQ(ReportNames(), (std::vector<std::string>{"KillRightSoldier", "KillLeftSoldier"}));
  // Faces a guard that is already down. It is not kicked again, as the two triggers below show,
  // and the 3 s leave time for the delayed report.
  FaceGuardAt(20, 0);
  game.Run(3);
  EXPECT_EQ(ReportNames(), (std::vector<std::string>{"KillRightSoldier", "KillLeftSoldier", "BothSoldiersKilled"}));
  EXPECT_EQ(game.Triggers("doll"), (std::vector<std::string>{"Kick", "Kick"}));
}

TEST_F(DollControllerTest, CaptureAnimatesAtOnceAndGivesTheWalkingMassASecondLater) {
  // The controller is loaded switched off, and both calls still have to work, including the part
  // that comes a second later.
  Load("", false);
  auto& rb = game.Get<engine::RigidBody>("doll");
  doll().LookAtPlayers();
  const double start = game.Now();
  doll().CaptureDoll();
  // Stops just short of the second: the capture animation has begun but the mass is still 40. The
  // next 0.2 s crosses it, bringing the mass of 1 and the "Move" trigger.
  game.Run(0.9);
  EXPECT_EQ(rb.mass(), 40.f);
  EXPECT_EQ(game.Triggers("doll"), std::vector<std::string>{"Capture"});
  game.Run(0.2);
  EXPECT_EQ(rb.mass(), 1.f);
  const auto triggers = game.Trace("trigger", "doll");
  // Asserted, not just expected, because the next line reads the second entry.
  ASSERT_EQ(game.Triggers("doll"), (std::vector<std::string>{"Capture", "Move"}));
  EXPECT_NEAR(triggers[1]["t"].get<double>() - start, 1.0, game.frameTime);
  const auto bools = game.Trace("bool", "doll");
  ASSERT_EQ(bools.size(), 1u);
  EXPECT_EQ(bools[0]["param"], "LookAtPlayers");
  EXPECT_EQ(bools[0]["value"], true);
}

TEST_F(DollControllerTest, TurnsOnTheSpotBeforeWalkingAndIgnoresTheGlobalLock) {
  Load("");
  auto& rb = game.Get<engine::RigidBody>("doll");
  // The doll has to keep answering the input although this flag is set.
  Movement::CharacterMovement::Locked = true;
  game.Axes(0, -1);  // straight behind
  // 25 rad/s at 60 fps turns 23.9 degrees a frame: 7 frames on the spot, then 12.9 left.
  for (int frame = 1; frame <= 7; ++frame) {
    game.RunFrames(1);
    EXPECT_EQ(rb.velocity(), Vec3(0.f)) << "frame " << frame;
  }
  game.RunFrames(1);
  // In the eighth frame the 12.9 degrees left are less than one frame's turn, so the doll finishes
  // turning and walks at its full speed of 6.8 toward -Z.
  EXPECT_NEAR(rb.velocity().z, -6.8f, 1e-4f);
  const auto floats = game.Trace("float", "doll");
  ASSERT_FALSE(floats.empty());
  EXPECT_EQ(floats.front()["param"], "MoveSpeed");
  EXPECT_EQ(floats.back()["value"], 1.f) << "the walk blend is full while it turns";

  game.Axes(0, 0);
  // One frame without input is enough to stop it and bring the walk blend back to 0.
  game.RunFrames(1);
  EXPECT_EQ(rb.velocity(), Vec3(0.f));
  EXPECT_EQ(game.Trace("float", "doll").back()["value"], 0.f);
}

TEST_F(DollControllerTest, ItsLevelMustBeTheOneThatHearsKicksAndMayBeLeftOut) {
  try {
    // The level object exists but has no component that can take the reports, so loading must fail
    // and name the missing one.
    game.LoadScene(R"([{"id": "level"}, {"id": "doll", "components": [{"type": "RigidBody"}, {"type": "Animator"},
      {"type": "Gameplay.Interactions.DollController", "ani": "@doll", "lvl": "@level"}]}])");
    FAIL() << "loaded";
  } catch (const engine::SceneError& e) {
    EXPECT_NE(
        std::string(e.what()).find("DollController.lvl: object \"level\" has no Gameplay.LevelScripts.LevelGreenLight"),
        std::string::npos)
        << e.what();
  }

  // Without a level the doll still kicks and animates; there is simply nobody to report to, and no
  // error may be logged.
  GameWorld alone;
  alone.LoadScene("[" + Guard("g", "Soldier_triangle", 0, 1.8f) + R"(,
    {"id": "doll", "components": [{"type": "RigidBody", "useGravity": false}, {"type": "Animator"},
      {"type": "Gameplay.Interactions.DollController", "ani": "@doll"}]}])");
  alone.RunFrames(5);
  EXPECT_EQ(alone.Triggers("doll"), std::vector<std::string>{"Kick"});
  EXPECT_TRUE(alone.Errors().empty());
}

}  // namespace
}  // namespace game::testing
