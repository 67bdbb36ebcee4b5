#pragma once
#include "engine/core/world.hpp"

namespace engine {

class AnalyticsClient;
class SettingsStore;

// The settings store and the analytics client that a World's game code uses. Whoever owns them
// (the game's session, a test) links them to its world and unlinks them before they go: the
// world only points at them, so each world (and each test) has its own.
class PlatformServices final : public System {
 public:
  // Points `world` at `settings` and `analytics`; nulls unlink them.
  static void Link(World& world, SettingsStore* settings, AnalyticsClient* analytics);
  // What is linked to `world`; null when nothing is.
  static SettingsStore* SettingsOf(const World& world);
  static AnalyticsClient* AnalyticsOf(const World& world);

 private:
  SettingsStore* settings_ = nullptr;
  AnalyticsClient* analytics_ = nullptr;
};

}  // namespace engine
