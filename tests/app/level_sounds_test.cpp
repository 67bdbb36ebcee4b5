// What the levels sound like, read from the trace of their walkthroughs played through the
// executable on fresh progress: each sound comes from its source in the frame of the moment it
// belongs to, and from nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/gameplay/capture_object.hpp"
#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr double kFrame = 1.0 / 60.0;  // the executable's default --dt
constexpr double kWholeRun = 1e9;

fs::path Walkthroughs() { return fs::path(SourceDir()) / "assets" / "walkthroughs"; }

// The trace of a walkthrough (a file in assets/walkthroughs; the scene is its name before any "-").
std::vector<Json> PlayWalkthrough(const std::string& file) {
  const std::string name = fs::path(file).stem().string();
  const fs::path dir = FreshFolder("sounds_" + name);
  const RunResult r = RunHaunt("--headless --scene " + name.substr(0, name.find('-')) + " --seconds 40 --input " +
                               (Walkthroughs() / file).string() + " --data-dir " + (dir / "data").string() +
                               " --trace " + (dir / "trace.jsonl").string());
  EXPECT_EQ(r.exitCode, 0) << file << ": " << r.stderrText;
  std::vector<Json> trace = ReadJsonLines(dir / "trace.jsonl");
  fs::remove_all(dir);
  return trace;
}

bool Matches(const Json& e, const char* kind, const char* object, const Json& value) {
  return e.value("kind", "") == kind && e.value("object", "") == object &&
         (value.is_null() || e.value("value", Json()) == value || e.value("param", Json()) == value);
}

// The frame of each event of `kind` on `object` whose value or param is `value` (any, when
// null), from `from` to `to` seconds; two in a frame give it twice.
std::vector<int64_t> Frames(const std::vector<Json>& trace, const char* kind, const char* object,
                            const Json& value = nullptr, double from = 0, double to = kWholeRun) {
  std::vector<int64_t> frames;
  for (const Json& e : trace) {
    const double t = e["t"].get<double>();
    if (t >= from && t <= to && Matches(e, kind, object, value)) frames.push_back(e["frame"].get<int64_t>());
  }
  return frames;
}

// Each frame once.
std::vector<int64_t> Once(std::vector<int64_t> frames) {
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

// Every traced play of `sound`, whatever plays it, in order.
std::vector<Json> Plays(const std::vector<Json>& trace, const std::string& sound) {
  std::vector<Json> plays;
  for (const Json& e : trace)
    if (e.value("kind", "") == "sound" && e.value("value", "") == sound) plays.push_back(e);
  return plays;
}

struct Heard {
  const char* walkthrough;
  const char* source;  // the object whose SoundSource plays it
  const char* sound;
  // The moment it belongs to: the events of this kind on `on` with this value (any, when null).
  const char* kind;
  const char* on;
  Json value;
  // The seconds in which events and plays are compared: an emitter that plays on after a
  // pause fires no new shot.
  double from = 0, to = kWholeRun;
};

const Heard kHeard[] = {
    // Shots: a hazard zone's as it catches, a gun's as it fires.
    {"green_light-lose.json", "watchZone/shot", "shot", "zone", "watchZone", nullptr},
    {"pig-soldiers.json", "soldierDownGun", "shot", "particle", "soldierDownGun", "play"},
    {"pig-lose.json", "solderUpGun", "shot", "particle", "solderUpGun", "play"},
    {"sugar_comb-lose.json", "soldierGun2", "shot", "particle", "soldierGun2", "play"},
    {"sugar_comb-one.json", "soldierGun1", "shot", "particle", "soldierGun1", "play"},
    {"hall_one.json", "frontManGunLeft", "shot", "particle", "frontManGunLeft", "play"},
    {"hall_one.json", "frontManGunRight", "shot", "particle", "frontManGunRight", "play"},
    {"hall_one-lose.json", "lastSoldierViewZone/shot", "shot", "zone", "lastSoldierViewZone", nullptr},
    // The frozen bullets fly on when time does: the shot was heard once, when they were fired.
    {"stairs.json", "soldier2Gun", "shot", "particle", "soldier2Gun", "play", 0, 6},
    {"stairs-lose.json", "zone/shot", "shot", "zone", "zone", nullptr},
    {"ship.json", "leftGun", "shot", "particle", "leftGun", "play"},
    {"ship.json", "rightGun", "shot", "particle", "rightGun", "play"},
    {"ship-lose.json", "leftViewZone/shot", "shot", "zone", "leftViewZone", nullptr},
    {"shoot_range.json", "soldierGun", "shot", "particle", "soldierGun", "play"},
    // The countdown, a tick a second while it runs.
    {"green_light.json", "clock", "tick", "clock", "clock", "tick"},
    {"green_light-lose.json", "clock", "tick", "clock", "clock", "tick"},
    // The fans, as they are switched on; the train, as it sets off.
    {"hall_one.json", "fan", "fan", "tag", "fan", "Player"},
    {"stairs.json", "fanRotor", "fan", "tag", "fanGoal", "Player"},
    {"metro.json", "train", "train", "clip", "train", "play"},
    {"metro-lose.json", "train", "train", "clip", "train", "play"},
};

class LevelSoundTest : public ::testing::TestWithParam<Heard> {};

TEST_P(LevelSoundTest, PlaysInTheFramesOfItsMoment) {
  const Heard& h = GetParam();
  const std::vector<Json> trace = PlayWalkthrough(h.walkthrough);
  const std::vector<int64_t> moments = Once(Frames(trace, h.kind, h.on, h.value, h.from, h.to));
  ASSERT_FALSE(moments.empty()) << h.walkthrough << " never reaches the moment of " << h.source << "'s " << h.sound;
  EXPECT_EQ(Frames(trace, "sound", h.source, h.sound, h.from, h.to), moments)
      << h.walkthrough << ": " << h.source << "'s " << h.sound << " beside " << h.kind << " " << h.on;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSoundTest, ::testing::ValuesIn(kHeard),
                         [](const ::testing::TestParamInfo<Heard>& test) {
                           std::string label = fs::path(test.param.walkthrough).stem().string() + "_" +
                                               test.param.source + "_" + std::to_string(test.index);
                           for (char& c : label)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return label;
                         });

std::set<std::string> SoundNames() {
  const Json book = Json::parse(std::ifstream(fs::path(SourceDir()) / "assets" / "sounds.json"));
  std::set<std::string> names;
  for (const auto& [name, recipe] : book.items()) names.insert(name);
  return names;
}

// What every walkthrough shares: its end screen heard as it shows, one coin sound for each
// frame that pays, each capture heard as it begins, the clock at most once a second and never
// under an end screen; and only sounds the sounds file has.
TEST(LevelSoundTest, EveryWalkthroughSoundsItsEndCoinsCapturesAndClock) {
  const std::set<std::string> book = SoundNames();
  for (const auto& entry : fs::directory_iterator(Walkthroughs())) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".json" || entry.path().stem() == "first_run") continue;
    SCOPED_TRACE(file);
    const std::vector<Json> trace = PlayWalkthrough(file);

    double ended = kWholeRun;
    for (const char* screen : {"win", "lose"}) {
      const std::string id = std::string("hud/") + screen + "Screen";
      const std::vector<int64_t> shown = Once(Frames(trace, "active", id.c_str(), true));
      EXPECT_EQ(Frames(trace, "sound", id.c_str(), screen), shown) << screen;
      for (const Json& e : trace)
        if (Matches(e, "active", id.c_str(), true)) ended = std::min(ended, e["t"].get<double>());
    }

    std::vector<int64_t> paid;
    for (const Json& e : trace)
      if (Matches(e, "coins", "hud", nullptr) && e["amount"].get<int64_t>() > 0) paid.push_back(e["frame"]);
    EXPECT_EQ(Frames(trace, "sound", "hud", "coin"), Once(paid)) << "one coin sound a frame that pays";

    std::vector<double> begun, captured;
    for (const Json& e : Plays(trace, "capture")) begun.push_back(e["t"].get<double>());
    for (const Json& e : trace)
      if (e.value("kind", "") == "tag" && e.value("value", "") == "Player")
        captured.push_back(e["t"].get<double>() - Gameplay::CaptureObject::kCaptureDelay);
    ASSERT_EQ(begun.size(), captured.size()) << "a capture sound for each capture";
    for (size_t i = 0; i < begun.size(); ++i) EXPECT_NEAR(begun[i], captured[i], kFrame * 1.5);

    const std::vector<Json> ticks = Plays(trace, "tick");
    if (!ticks.empty()) {
      EXPECT_LT(ticks.back()["t"].get<double>(), ended) << "a tick under the end screen";
    }
    for (size_t i = 1; i < ticks.size(); ++i)
      EXPECT_GE(ticks[i]["t"].get<double>() - ticks[i - 1]["t"].get<double>(), 1.0 - 1e-6) << "two ticks in a second";

    for (const Json& e : trace) {
      if (e.value("kind", "") != "sound") continue;
      EXPECT_TRUE(book.count(e["value"].get<std::string>())) << "no sound named " << e["value"];
    }
  }
}

// Typos in sounds no walkthrough reaches: every sound a scene or template names is in the book.
void CollectNamed(const Json& node, std::set<std::string>& named) {
  if (node.is_object()) {
    if (node.value("type", "") == "SoundSource" && node.contains("sound"))
      named.insert(node["sound"].get<std::string>());
    if (node.value("method", "") == "PlaySound" && node.contains("arg")) named.insert(node["arg"].get<std::string>());
  }
  if (node.is_structured())
    for (const Json& child : node) CollectNamed(child, named);
}

TEST(LevelSoundTest, EverySoundTheAssetsNameIsInTheSoundsFile) {
  const std::set<std::string> book = SoundNames();
  std::set<std::string> named;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& entry : fs::directory_iterator(fs::path(SourceDir()) / "assets" / folder))
      if (entry.path().extension() == ".json") CollectNamed(Json::parse(std::ifstream(entry.path())), named);
  EXPECT_TRUE(named.count("shot") && named.count("capture") && named.count("train")) << "read no sound sources";
  for (const std::string& name : named) EXPECT_TRUE(book.count(name)) << "no sound named \"" << name << "\"";
}

}  // namespace
}  // namespace apptest
