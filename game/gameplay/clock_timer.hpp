#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {
class Registry;
}  // namespace engine

namespace Gameplay {

class Blinking3DText;

// A countdown shown as MM:SS on a blinking 3D text, one second a tick. A level script
// launches, pauses and hides it; at zero it stops at 00:00 and leaves the rest to the level.
// It pauses itself at its first tick under one of its end screens (the level's win and lose).
class ClockTimer final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.ClockTimer";
  static void Bind(engine::Registry& r);

  static constexpr double kTickSeconds = 1.0;

  void Start() override;
  // Restarts the one-second period from now, going on from the seconds left.
  void Launch();
  void Pause();
  // Blanks the text; a running countdown writes the time again at its next tick.
  void Hide();

 private:
  void Tick();
  void ShowTime();
  void Record(std::string_view event) const;
  bool EndScreenShown() const;

  engine::Ref<Blinking3DText> text;
  int seconds = 0;
  bool allowReduce = false;
  std::vector<engine::Ref<engine::Object>> endScreens;
  engine::Subscription _launchDisposable;
};

}  // namespace Gameplay
