#include "game/gameplay/clock_timer.hpp"

#include <cstdio>
#include <cstdlib>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/scene/registry.hpp"
#include "game/gameplay/blinking_3d_text.hpp"

namespace Gameplay {

void ClockTimer::Bind(engine::Registry& r) {
  r.Type<ClockTimer>()
      .Required("text", &ClockTimer::text)
      .Field("seconds", &ClockTimer::seconds)
      .Field("allowReduce", &ClockTimer::allowReduce)
      .Field("endScreens", &ClockTimer::endScreens)
      .Method("Launch", &ClockTimer::Launch)
      .Method("Pause", &ClockTimer::Pause)
      .Method("Hide", &ClockTimer::Hide);
}

// Shown before the launch (the two share nothing) so that the launch records the time it
// counts down from.
void ClockTimer::Start() {
  ShowTime();
  if (allowReduce) Launch();
}

void ClockTimer::Launch() {
  allowReduce = true;
  _launchDisposable.Stop();
  _launchDisposable = world().scheduler().Every(kTickSeconds, this, [this] { Tick(); });
  Record("launch");
}

void ClockTimer::Pause() {
  allowReduce = false;
  _launchDisposable.Stop();
  Record("pause");
}

void ClockTimer::Hide() {
  if (Blinking3DText* blinker = text.Get()) blinker->text.clear();
  Record("hide");
}

void ClockTimer::Tick() {
  // An ended level has nothing left to count: no tick is shown or heard under its end screen.
  if (EndScreenShown()) return Pause();
  --seconds;
  ShowTime();
  Record("tick");
  // Heard through a sound source beside the clock, if there is one.
  if (engine::SoundSource* sound = GetComponent<engine::SoundSource>()) sound->Play();
  if (seconds <= 0) _launchDisposable.Stop();
}

bool ClockTimer::EndScreenShown() const {
  for (const engine::Ref<engine::Object>& screen : endScreens)
    if (const engine::Object* shown = screen.Get(); shown && shown->activeInHierarchy()) return true;
  return false;
}

// Minutes and seconds, each at least two digits, a sign before the digits ("00:-01").
void ClockTimer::ShowTime() {
  Blinking3DText* blinker = text.Get();
  if (!blinker) return;
  const int minutes = seconds / 60;
  const int rest = seconds % 60;
  char shown[32];
  std::snprintf(shown, sizeof shown, "%s%02d:%s%02d", minutes < 0 ? "-" : "", std::abs(minutes), rest < 0 ? "-" : "",
                std::abs(rest));
  blinker->text.assign(shown);
}

void ClockTimer::Record(std::string_view event) const {
  if (!object().Traced()) return;
  const Blinking3DText* blinker = text.Get();
  world().trace().Emit("clock", object().id(), {{"value", event}, {"text", blinker ? blinker->text : ""}});
}

}  // namespace Gameplay
