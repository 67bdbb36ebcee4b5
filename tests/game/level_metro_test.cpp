/*
 * Runs the metro level from its scene file and checks the trace of events it leaves. The chain
 * under test starts with two survivors slapping each other, goes on to the capture of one of them
 * and a last slap, and then releases the spirit while a soldier walks toward a banana. Whether the
 * banana is captured before the soldier's check decides between a win and a loss. Walkthroughs
 * cover the chain from end to end, while direct calls to the level's methods isolate the waiting,
 * the outcomes and the turning. Expected times are offsets from a cause found in the same trace.
 */
#include "game/gameplay/level_scripts/level_metro.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/object.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::LevelScripts::LevelMetro;

constexpr double kFrame = GameWorld::kFrameTime;

// Shared by the fixture, which loads the file as it is, and by the last test, which edits its JSON
// before loading.
fs::path Scene() { return AssetsRoot() / "scenes" / "metro.json"; }

// The shipped level, with the trace read as a player's screen would show it.
class MetroLevel {
 public:
  // Each instance loads the scene anew, so every test and every outcome case begins with its own
  // world and trace.
  MetroLevel() { game.LoadSceneFile(Scene()); }

  void Play(const char* walkthrough, double seconds) {
    game.FeedWalkthrough(AssetsRoot() / "walkthroughs" / walkthrough);
    game.Run(seconds);
  }

  // Time of the first event of `kind` on `object` whose param or value is `what` (any, when
  // left out), at or after `from`; -1 if none.
  double First(const char* kind, const char* object, const Json& what = nullptr, double from = 0) {
    // `from` picks out one occurrence of an event that happens more than once, such as the follow
    // camera being switched off first for the survivor and later for the train.
    return game.First(kind, object, what, from);
  }
  double Agent(const char* what) { return First("agent", "soldier", what); }
  // A capture is seen as the body's tag becoming "Player"; -1 means that it was not captured.
  double CapturedAt(const char* body) { return First("tag", body, "Player"); }
  // Keeps the time with each amount, so an award can be matched to the event that earned it.
  std::vector<std::pair<double, int>> Awards() {
    std::vector<std::pair<double, int>> awards;
    for (const Json& e : game.Trace("coins")) awards.emplace_back(e["t"].get<double>(), e["amount"].get<int>());
    return awards;
  }
  std::vector<int> Amounts() {
    std::vector<int> amounts;
    for (const auto& [t, amount] : Awards()) amounts.push_back(amount);
    return amounts;
  }
  bool Active(const char* id) { return game.Find(id).activeSelf(); }
  LevelMetro& level() { return game.Get<LevelMetro>("level"); }
  engine::Vec3 Forward(const char* id) { return game.Find(id).transform().forward(); }

  GameWorld game;
};

// Checks for presence first, so an absent event is reported as such and not as a wrong time. The
// ASSERT leaves only this helper, and the caller continues.
void ExpectAt(double actual, double cause, double offset, const std::string& what) {
  ASSERT_GE(actual, 0) << what << " never happened";
  EXPECT_NEAR(actual - cause, offset, kFrame) << what;
}

// The survivor capture, row by row from the capture and from the slap; returns the slap's time.
double ExpectSurvivorSequence(MetroLevel& metro) {
  const double captured = metro.CapturedAt("surv1");
  // EXPECT and not ASSERT, because this function returns a value and the fatal checks of
  // GoogleTest work only in functions returning void.
  EXPECT_GT(captured, 0) << "the spirit never reached the slapper";
  ExpectAt(metro.First("active", "arrowOne", false), captured, 0, "the first arrow hidden");
  ExpectAt(metro.First("enabled", "mainCamera", false), captured, 0, "the follow camera switched off");
  // The search starts at the capture because the slapping loop fires the same trigger on this
  // survivor. The slap may come later than the capture, since it waits for both survivors to be
  // idle, so the rows below are measured from the slap.
  const double slap = metro.First("trigger", "surv1", "Opleuxa", captured);
  EXPECT_GE(slap, captured) << "the slapper never slapped after the capture";
  ExpectAt(metro.First("trigger", "surv2", "FallBack"), slap, 0, "the second survivor falls back");
  ExpectAt(metro.First("clip", "glass", "play"), slap, LevelMetro::kGlassBreaksAfter, "the glass breaks");
  ExpectAt(metro.First("trigger", "surv1", "Dying"), slap, LevelMetro::kSlapperDiesAfter, "the slapper dies");
  const double release = slap + LevelMetro::kReleaseAfter;
  for (const char* shown : {"bananaMarker", "spirit", "arrowTwo", "soldier/marker", "bananaHint"})
    ExpectAt(metro.First("active", shown, true), slap, LevelMetro::kReleaseAfter, std::string(shown) + " shown");
  // The spirit appears in two kinds of event: "active" for the object being shown, above, and
  // "enabled" for its control, below. Both have to come at the release.
  ExpectAt(metro.First("enabled", "banana", true), release, 0, "the banana capturable");
  ExpectAt(metro.First("enabled", "spirit", true), release, 0, "the spirit's control back");
  ExpectAt(metro.First("enabled", "mainCamera", true), release, 0, "the follow camera back");
  ExpectAt(metro.Agent("destination"), release, 0, "the soldier sets off for the banana");
  ExpectAt(metro.First("speed", "soldier", LevelMetro::kSlowMotion), release, 0, "the soldier in slow motion");
  return slap;
}

TEST(LevelMetroTest, TheWalkthroughSlapsThroughTheGlassGrabsTheBananaAndTheTrainTakesTheSoldier) {
  MetroLevel metro;
  metro.Play("metro.json", 20);

  const double slap = ExpectSurvivorSequence(metro);
  // The loop's first slap would hit this survivor, so the absence of that trigger shows that the
  // capture came first.
  EXPECT_EQ(metro.First("trigger", "surv1", "OpleuxaHit"), -1) << "captured before the loop's first slap";

  const double grabbed = metro.CapturedAt("banana");
  ASSERT_GT(grabbed, 0) << "the spirit never reached the banana";
  ExpectAt(metro.First("active", "bananaHint", false), grabbed, 0, "the hint hidden");
  // Searching from the grab skips any earlier event that hid this arrow, which is already inactive
  // on the level's first frame.
  ExpectAt(metro.First("active", "arrowTwo", false, grabbed), grabbed, 0, "the second arrow hidden");
  ExpectAt(metro.First("speed", "soldier", 1.0, grabbed), grabbed, 0, "the soldier at full speed");
  // The camera was switched off once before, at the survivor's capture, so the search has to start
  // at the grab.
  ExpectAt(metro.First("enabled", "mainCamera", false, grabbed), grabbed, 0, "the camera glides to the train");
  ExpectAt(metro.First("parent", "soldier", "train"), grabbed, LevelMetro::kBoardsTrainAfter, "the train takes him");
  ExpectAt(metro.First("active", "soldier", false), grabbed, LevelMetro::kGoneAfter, "the soldier gone");

  // The train's clip marks the moment of the soldier's check, because the check starts it whether
  // the level is won or lost.
  const double checked = metro.First("clip", "train", "play");
  // Also rejects -1, and requires the grab to come before the check, which is what makes this a
  // win.
  ASSERT_GT(checked, grabbed) << "the soldier never reached the banana";
  ExpectAt(metro.First("active", "soldier/marker", false, checked), checked, 0, "the attention sign hidden");
  ExpectAt(metro.First("enabled", "soldier", false), checked, 0, "the soldier stops walking");
  ExpectAt(metro.First("trigger", "soldier", "BananaSlip"), checked, 0, "the soldier slips");
  ExpectAt(metro.First("trigger", "surv2", "ChickenDance"), checked, LevelMetro::kDanceAfter, "the survivor dances");
  ExpectAt(metro.First("active", "hud/winScreen", true), checked, LevelMetro::kWinScreenAfter, "the win screen");

  const auto awards = metro.Awards();
  // Fatal, because the lines below index three awards.
  ASSERT_EQ(metro.Amounts(), (std::vector<int>{100, 100, 100}));
  // Each award has its own cause: the slapper's death, the train taking the soldier, and the
  // survivor's dance.
  EXPECT_NEAR(awards[0].first - slap, LevelMetro::kSlapperDiesAfter, kFrame);
  EXPECT_NEAR(awards[1].first - grabbed, LevelMetro::kBoardsTrainAfter, kFrame);
  EXPECT_NEAR(awards[2].first - checked, LevelMetro::kDanceAfter, kFrame);
  EXPECT_EQ(metro.game.settings->GetInt("Coins", 0), 300);
  EXPECT_TRUE(metro.Active("hud/winScreen"));
  EXPECT_FALSE(metro.Active("hud/loseScreen"));
  EXPECT_TRUE(metro.game.Errors().empty()) << metro.game.Errors().front();
}

TEST(LevelMetroTest, TheLoseWalkthroughLetsTheSoldierReachTheBananaAndAimAtTheSurvivor) {
  MetroLevel metro;
  metro.Play("metro-lose.json", 16);

  ExpectSurvivorSequence(metro);
  EXPECT_EQ(metro.CapturedAt("banana"), -1);
  // Here the check comes without a grab, so the clip's start is also the moment of the loss.
  const double checked = metro.First("clip", "train", "play");
  ASSERT_GT(checked, 0) << "the soldier never reached the banana";
  ExpectAt(metro.First("active", "hud/loseScreen", true), checked, 0, "the lose screen at once");
  ExpectAt(metro.First("active", "bananaHint", false), checked, 0, "the hint hidden");
  // No `from` is needed, since without a grab the check is the first thing to bring him back to
  // full speed.
  ExpectAt(metro.First("speed", "soldier", 1.0), checked, 0, "the soldier back to full speed");
  // No fixed offset: he aims only after coming to a stop, so the test asks just that it happens
  // later than the check.
  EXPECT_GT(metro.First("trigger", "soldier", "Aiming"), checked) << "he aims once he stops";

  EXPECT_EQ(metro.Amounts(), (std::vector<int>{100})) << "the slapper's death only";
  EXPECT_EQ(metro.game.settings->GetInt("Coins", 0), 100);
  EXPECT_FALSE(metro.Active("hud/winScreen"));
  // He is still there because the train takes him only after a grab.
  EXPECT_TRUE(metro.Active("soldier"));
  EXPECT_TRUE(metro.game.Errors().empty()) << metro.game.Errors().front();
}

TEST(LevelMetroTest, TheSurvivorsSlapEachOtherInTurnEveryThreeAndAHalfSeconds) {
  MetroLevel metro;
  // One frame is enough for the level to set its starting markers, which are checked before any
  // slap.
  metro.game.RunFrames(1);
  EXPECT_TRUE(metro.Active("surv1/marker"));
  EXPECT_TRUE(metro.Active("arrowOne"));
  EXPECT_FALSE(metro.Active("arrowTwo"));
  EXPECT_FALSE(metro.Active("soldier/marker"));
  // Covers the slaps at 3.5 s and 7 s but ends before a third could come at 10.5 s.
  metro.game.Run(7.5);
  // The loop starts with the level's first frame; the first slap is the second survivor's.
  const double started = kFrame;
  // Whole trigger lists are compared, so a surplus slap or a wrong turn fails. The two lists
  // mirror each other: one survivor slaps and is then hit, the other is hit and then slaps.
  EXPECT_EQ(metro.game.Triggers("surv2"), (std::vector<std::string>{"Idle", "Opleuxa", "OpleuxaHit"}));
  EXPECT_EQ(metro.game.Triggers("surv1"), (std::vector<std::string>{"Idle", "OpleuxaHit", "Opleuxa"}));
  ExpectAt(metro.First("trigger", "surv2", "Opleuxa"), started, 3.5, "first slap");
  ExpectAt(metro.First("trigger", "surv1", "OpleuxaHit"), started, 3.5, "first slap lands");
  ExpectAt(metro.First("trigger", "surv1", "Opleuxa"), started, 7.0, "second slap");
  ExpectAt(metro.First("trigger", "surv2", "OpleuxaHit"), started, 7.0, "second slap lands");
}

TEST(LevelMetroTest, TheSlapWaitsUntilBothSurvivorsStandIdleAndTheLoopSlapsNoMore) {
  MetroLevel metro;
  metro.game.Run(1);
  // The second survivor is mid-swing when the slapper is taken.
  metro.game.Get<Gameplay::SetAnimationTrigger>("surv2").SetTrigger(Gameplay::AnimatorConstants::Opleuxa);
  // Leaves the swing under way, so the capture at 1.2 s finds one survivor busy.
  metro.game.Run(0.2);
  metro.level().CaptureSurv();
  auto bothIdle = [&] {
    return metro.game.Get<engine::Animator>("surv1").IsInState("Idle") &&
           metro.game.Get<engine::Animator>("surv2").IsInState("Idle");
  };
  double idleSince = -1;
  // Goes frame by frame so that the first idle frame can be recorded. The 4 s limit ends the loop
  // if the slap never comes.
  while (metro.First("trigger", "surv2", "FallBack") < 0 && metro.game.Now() < 4) {
    metro.game.RunFrames(1);
    if (idleSince < 0 && bothIdle()) idleSince = metro.game.Now();
  }
  // 1.2 s is the time of the capture, so the wait must have lasted more than half a second. A slap
  // that did not wait, or an `idleSince` left at -1, fails here.
  ASSERT_GT(idleSince, 1.2 + 0.5) << "the swing was still playing";
  const double slap = metro.First("trigger", "surv1", "Opleuxa");
  EXPECT_NEAR(slap, idleSince, kFrame) << "the slap comes in the first frame both are idle";
  // Long enough to pass the times at which the loop would have slapped, 3.5 s and 7 s, so the
  // unchanged trigger list below shows that it has stopped.
  metro.game.Run(8);
  ExpectAt(metro.First("clip", "glass", "play"), slap, LevelMetro::kGlassBreaksAfter, "the glass breaks");
  ExpectAt(metro.First("trigger", "surv1", "Dying"), slap, LevelMetro::kSlapperDiesAfter, "the slapper dies");
  ExpectAt(metro.First("active", "bananaMarker", true), slap, LevelMetro::kReleaseAfter, "the banana marked");
  // The "Opleuxa" in this list is the one the test set by hand, not a slap from the loop.
  EXPECT_EQ(metro.game.Triggers("surv2"), (std::vector<std::string>{"Idle", "Opleuxa", "FallBack"}))
      << "the loop never slaps once the slapper is taken";
}

// The outcome, from direct calls as the scene's capture hook and banana spot make them.
struct Call {
  // Absolute game time, unlike an offset from an earlier call.
  double at;
  void (LevelMetro::*method)();
};

struct OutcomeCase {
  const char* name;
  // In ascending time, with the check last if there is one; the expectation for the train below
  // looks only at the last call.
  std::vector<Call> calls;
  std::vector<std::pair<double, int>> awards;  // (time, amount)
  double winAt;                                // -1: never
  double loseAt;
  // Follows the grab alone: a grab at 1 s removes him `kGoneAfter` later, whether or not a check
  // follows.
  double soldierGoneAt;
  double slipAt;  // the walker switched off for the slip
};

TEST(LevelMetroTest, Outcomes) {
  const double board = LevelMetro::kBoardsTrainAfter;
  // clang-format off
  const std::vector<OutcomeCase> cases = {
      {"the check without the banana loses at once", {{1, &LevelMetro::CheckBananaCaptured}},
       {}, -1, 1, -1, -1},
      {"the banana, then the check, wins 8 s after the check",
       {{1, &LevelMetro::CaptureBanana}, {2, &LevelMetro::CheckBananaCaptured}},
       {{1 + board, 100}, {2 + LevelMetro::kDanceAfter, 100}}, 2 + LevelMetro::kWinScreenAfter, -1,
       1 + LevelMetro::kGoneAfter, 2},
      {"the banana without the check: the train still takes the soldier, no win",
       {{1, &LevelMetro::CaptureBanana}}, {{1 + board, 100}}, -1, -1, 1 + LevelMetro::kGoneAfter, -1},
      {"the check after the soldier is gone still wins",
       {{1, &LevelMetro::CaptureBanana}, {5, &LevelMetro::CheckBananaCaptured}},
       {{1 + board, 100}, {5 + LevelMetro::kDanceAfter, 100}}, 5 + LevelMetro::kWinScreenAfter, -1,
       1 + LevelMetro::kGoneAfter, 5},
  };
  // clang-format on
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MetroLevel metro;
    // The calls alone decide: the soldier reaching the banana spot would check by himself.
    metro.game.Find("bananaCheck").SetActive(false);
    for (const Call& call : c.calls) {
      // Subtracting the current time turns the absolute time into a duration, so calls at 1 s and
      // 5 s run about 1 s and then 4 s.
      metro.game.Run(call.at - metro.game.Now());
      (metro.level().*call.method)();
    }
    // The latest expected event is the win screen 8 s after a check at 5 s, at 13 s, so 14 s
    // covers every case with a second to spare.
    metro.game.Run(14 - metro.game.Now());
    const auto awards = metro.Awards();
    // Fatal, to keep the indexing below within both lists.
    ASSERT_EQ(awards.size(), c.awards.size());
    for (size_t i = 0; i < awards.size(); ++i) {
      EXPECT_NEAR(awards[i].first, c.awards[i].first, kFrame) << "award " << i;
      EXPECT_EQ(awards[i].second, c.awards[i].second) << "award " << i;
    }
    // A negative expectation means the event must be absent, so it asks for exactly -1; any other
    // is compared with one frame of tolerance.
    auto expectWhen = [&](double actual, double expected, const char* what) {
      if (expected < 0) {
        EXPECT_EQ(actual, -1) << what;
        return;
      }
      EXPECT_NEAR(actual, expected, kFrame) << what;
    };
    expectWhen(metro.First("active", "hud/winScreen", true), c.winAt, "win screen");
    expectWhen(metro.First("active", "hud/loseScreen", true), c.loseAt, "lose screen");
    expectWhen(metro.First("active", "soldier", false), c.soldierGoneAt, "soldier gone");
    expectWhen(metro.First("enabled", "soldier", false), c.slipAt, "the soldier stops walking to slip");
    // Without a check the train's clip must not play at all, even though the soldier is still
    // taken after a grab.
    const double checked = c.calls.back().method == &LevelMetro::CheckBananaCaptured ? c.calls.back().at : -1;
    expectWhen(metro.First("clip", "train", "play"), checked, "the train comes");
    EXPECT_TRUE(metro.game.Errors().empty()) << metro.game.Errors().front();
  }
}

TEST(LevelMetroTest, AfterTheLostCheckTheSoldierKeepsTurningTowardTheSurvivor) {
  MetroLevel metro;
  engine::Transform& survivor = metro.game.Find("surv2").transform();
  // Read once, before the check. Both placements of the survivor are offsets from this point.
  const engine::Vec3 soldier = metro.game.Find("soldier").transform().position();
  metro.level().CheckBananaCaptured();
  // The survivor is put on one side and then moved to another. Turning once at the check would
  // satisfy the first direction but not the second.
  for (const engine::Vec3 offset : {engine::Vec3(6, 0, 0), engine::Vec3(0, 0, -6)}) {
    survivor.SetPosition(soldier + offset);
    metro.game.Run(3);
    // Above 0.99 the soldier's heading is within about 8 degrees of the survivor.
    EXPECT_GT(glm::dot(metro.Forward("soldier"), glm::normalize(offset)), 0.99f) << "faces the survivor";
  }
}

TEST(LevelMetroTest, ATrainWithoutItsClipIsRefusedAtLoad) {
  // Starts from the real scene and takes out one component, so nothing else can be the cause of
  // the refusal.
  std::ifstream in(Scene());
  std::stringstream text;
  text << in.rdbuf();
  Json scene = Json::parse(text.str());
  for (Json& object : scene["objects"]) {
    if (object["id"] != "train") continue;
    Json& parts = object["components"];
    // The loop header has no step because `erase` already returns the element after the removed
    // one; advancing again would skip it.
    for (auto part = parts.begin(); part != parts.end();)
      part = (*part)["type"] == "ClipPlayer" ? parts.erase(part) : part + 1;
  }
  // A bare world, because `MetroLevel` would load the unedited scene in its constructor.
  GameWorld game;
  try {
    game.LoadScene(scene.dump());
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    // The message has to name the component, its field and the reason. It is matched as a
    // substring, so other text around it does not matter.
    EXPECT_NE(std::string(e.what()).find("Gameplay.LevelScripts.LevelMetro.train: the object has no ClipPlayer"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace game::testing
