#pragma once
// The coin balance (stored) and the start time of the current level (not stored).
#include <cstdint>
#include <optional>

#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Registry;
class TextLabel;
}  // namespace engine

namespace Gameplay {

class PlayerMeta final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.PlayerMeta";
  static void Bind(engine::Registry& r);

  // The live PlayerMeta of the scene, or empty.
  static engine::Ref<PlayerMeta> instance;
  // The live PlayerMeta; throws std::runtime_error when the scene holds none.
  static PlayerMeta& Current();

  int Coins() const;
  void SetCoins(int coins);
  void AddCoins(int coins);
  void SaveLevelStartTime();

  void Awake() override;
  void OnDestroy() override;

  engine::Ref<engine::TextLabel> CoinsCounter;
  engine::Ref<engine::TextLabel> CoinsCounterOutline;
  std::optional<engine::Clock::TimePoint> LevelStartTime;

 private:
  void ShowCoins(int coins);
  void SoundAward();

  int64_t _awardHeardFrame = -1;
};

}  // namespace Gameplay
