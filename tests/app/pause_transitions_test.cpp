// The pause menu's level items go through the game's own transitions: a restart from the
// menu leaves the same progress and reports as the lose screen's Restart button.
#include "app/pause_transitions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/session.hpp"
#include "engine/ui/button.hpp"
#include "run_haunt.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Item = app::PauseMenu::Item;
using Json = nlohmann::ordered_json;
constexpr float kDt = 1.f / 60.f;

class PauseTransitionsTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir); }

  // A fresh headless session on `scene`, with progress of its own, its trace kept in memory.
  std::unique_ptr<app::Session> Open(const std::string& scene) {
    app::Options options;
    options.headless = true;
    options.dataDir = (dir / "data").string();
    options.scene = scene;
    auto session = std::make_unique<app::Session>(options, app::Progress::Scratch);
    session->world().trace().Record(true);
    session->Start();
    return session;
  }

  // What `restart` leaves behind a second into the level: the stored progress, the reports
  // and the scene loads, in order.
  template <class Restart>
  std::vector<Json> ProgressAfter(Restart restart) {
    auto session = Open("green_light");
    for (int i = 0; i < 60; ++i) session->RunFrame(kDt);
    session->world().trace().ClearRecorded();
    restart(session->world());
    for (int i = 0; i < 2; ++i) session->RunFrame(kDt);
    const std::set<std::string> kinds = {"settings", "analytics", "send", "scene"};
    std::vector<Json> lines;
    for (const Json& line : session->world().trace().recorded())
      if (kinds.contains(line["kind"].get<std::string>())) lines.push_back(line);
    return lines;
  }

  fs::path dir = FreshFolder("pause");
};

TEST_F(PauseTransitionsTest, TheMenuOffersOnlyWhatTheSceneCanDo) {
  const struct {
    const char* scene;
    std::vector<Item> items;
  } cases[] = {
      {"boot", {}},
      {"intro", {}},  // it has the transitions, but it is no level to restart
      {"green_light", {Item::RestartLevel, Item::LevelSelect}},
  };
  for (const auto& c : cases) EXPECT_EQ(app::LevelItemsOf(Open(c.scene)->world()), c.items) << c.scene;
}

TEST_F(PauseTransitionsTest, RestartFromTheMenuIsTheLoseScreensRestart) {
  const std::vector<Json> fromMenu =
      ProgressAfter([](engine::World& w) { app::ChooseLevelItem(w, Item::RestartLevel); });
  const std::vector<Json> fromButton = ProgressAfter([](engine::World& w) {
    w.FindById("hud/loseScreen")->SetActive(true);
    ASSERT_TRUE(w.FindById("hud/restartButton")->GetComponent<engine::Button>()->Click());
  });
  EXPECT_EQ(fromMenu, fromButton);

  auto has = [&](const char* kind, const char* param) {
    return std::any_of(fromMenu.begin(), fromMenu.end(),
                       [&](const Json& line) { return line["kind"] == kind && line["param"] == param; });
  };
  EXPECT_TRUE(has("settings", "TotalPlays")) << Json(fromMenu).dump();
  EXPECT_TRUE(has("analytics", "level_finish"));
  EXPECT_TRUE(has("analytics", "level_start"));
  EXPECT_TRUE(has("scene", "Green light"));
}

TEST_F(PauseTransitionsTest, LevelSelectShowsTheScenesOwnScreen) {
  auto session = Open("green_light");
  ASSERT_FALSE(session->world().FindById("hud/levelSelect")->activeSelf());
  app::ChooseLevelItem(session->world(), Item::LevelSelect);
  EXPECT_TRUE(session->world().FindById("hud/levelSelect")->activeSelf());
}

}  // namespace
}  // namespace apptest
