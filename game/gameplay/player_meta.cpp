#include "game/gameplay/player_meta.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/text_label.hpp"
#include "game/gameplay/progress.hpp"

namespace Gameplay {

engine::Ref<PlayerMeta> PlayerMeta::instance;

void PlayerMeta::Bind(engine::Registry& r) {
  r.Type<PlayerMeta>()
      .Required("CoinsCounter", &PlayerMeta::CoinsCounter)
      .Required("CoinsCounterOutline", &PlayerMeta::CoinsCounterOutline)
      .Method("AddCoins", &PlayerMeta::AddCoins)
      .Method("SaveLevelStartTime", &PlayerMeta::SaveLevelStartTime);
}

PlayerMeta& PlayerMeta::Current() {
  PlayerMeta* meta = instance.Get();
  if (!meta) throw std::runtime_error("PlayerMeta.instance: this scene has no PlayerMeta");
  return *meta;
}

int PlayerMeta::Coins() const { return Store(world()).GetInt(ProgressKeys::kCoins, 0); }

void PlayerMeta::SetCoins(int coins) {
  // What the balance changed by: the award, for AddCoins (wide, so no difference overflows).
  const int64_t amount = int64_t{coins} - Coins();
  Store(world()).SetInt(ProgressKeys::kCoins, coins);
  if (object().Traced()) world().trace().Emit("coins", object().id(), {{"value", coins}, {"amount", amount}});
  ShowCoins(coins);
}

void PlayerMeta::AddCoins(int coins) {
  SetCoins(SaturatingAdd(coins, Coins()));
  if (coins > 0) SoundAward();
}

// Heard through a sound source beside the balance, if there is one. Awards paid in the same
// frame (a level paying each of several bodies at once) are heard as one: the same sound
// started together would only play louder, into the mixer's clipping.
void PlayerMeta::SoundAward() {
  engine::SoundSource* sound = GetComponent<engine::SoundSource>();
  const int64_t frame = world().time().frame;
  if (!sound || frame == _awardHeardFrame) return;
  _awardHeardFrame = frame;
  sound->Play();
}

void PlayerMeta::SaveLevelStartTime() { LevelStartTime = world().clock().Now(); }

void PlayerMeta::Awake() {
  instance = this;
  ShowCoins(Coins());
}

void PlayerMeta::OnDestroy() {
  // Destroying any PlayerMeta empties the singleton, as the last one created holds it.
  instance.Reset();
}

void PlayerMeta::ShowCoins(int coins) {
  std::string text = std::to_string(coins);
  CoinsCounter->SetText(text);
  CoinsCounterOutline->SetText(text);
}

}  // namespace Gameplay
