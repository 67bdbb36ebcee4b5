#pragma once
// Keeps a player's play as a walkthrough: the touches and axes the game sampled each frame
// and the buttons the player clicked, timed by the game's clock, in the scripted input
// format, so that replaying the file at the same frame time plays the same game.
//
// It watches the input phase after the UI, so it records what the game saw, never what the
// window alone handled (the pause menu, full screen, the frame-time readout). A finger
// that clicks a button is kept as a touch too (gameplay saw it), but ends "canceled" beside
// a click on the button's id: the click lands wherever the button is on the replay's screen,
// and the touch cannot click a second time.
//
// The file is a valid walkthrough at every moment: each frame's events go in with one write
// that also puts the closing brackets back after them.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/button.hpp"

namespace app {

class InputRecorder final : public engine::System {
 public:
  // Creates `file` (an existing one only when `overwrite`) and starts recording `world`'s
  // input; throws UsageError when the file exists, std::runtime_error when it cannot be written.
  static InputRecorder& Install(engine::World& world, const std::filesystem::path& file, bool overwrite);

  InputRecorder(engine::World& world, const std::filesystem::path& file, bool overwrite);
  ~InputRecorder() override;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // A change the app made between frames (the pause menu's transitions), kept as the bound
  // method it called; it goes in at the time of the next frame, when the game sees it.
  void RecordCall(const std::string& target, const std::string& method, const engine::Json& arg = nullptr);

  void Step(float dt) override;

 private:
  struct Press {
    int fingerId;
    std::string buttonId;
  };

  void RecordTouch(const engine::Touch& touch);
  void RecordAxes();
  void WatchNewButtons();
  // The button a finger that began this frame pressed: one the UI shows pressed that no
  // other finger holds.
  const engine::Button* NewlyPressedButton() const;
  void Add(engine::Json event);
  void Flush();

  engine::World& world_;
  engine::InputSystem& input_;
  std::string fileName_;
  int fd_ = -1;
  long long tail_ = 0;  // where the closing brackets start
  bool empty_ = true;
  std::string chunk_;  // this frame's events, as written
  std::vector<engine::Json> calls_;
  std::array<float, engine::InputSystem::kAxisNames.size()> axes_{};
  std::vector<Press> presses_;
  std::vector<engine::Ref<engine::Button>> watched_;
  bool clicked_ = false;  // a button was clicked in this frame's UI pass
};

}  // namespace app
