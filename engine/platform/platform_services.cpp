/*
 * Stores two borrowed pointers in a system inside the world, which Link adds on first use and the
 * lookups find again.
 */
#include "engine/platform/platform_services.hpp"

#include <memory>

namespace engine {

void PlatformServices::Link(World& world, SettingsStore* settings, AnalyticsClient* analytics) {
  PlatformServices* services = world.FindSystem<PlatformServices>();
  // It has nothing to step; the input phase is merely where it sits.
  if (!services) services = &world.AddSystem(FramePhase::Input, std::make_unique<PlatformServices>());
  // Each call overwrites both pointers, so a null for one unlinks it even when the other stays
  // linked.
  services->settings_ = settings;
  services->analytics_ = analytics;
}

SettingsStore* PlatformServices::SettingsOf(const World& world) {
  const PlatformServices* services = world.FindSystem<PlatformServices>();
  return services ? services->settings_ : nullptr;
}

AnalyticsClient* PlatformServices::AnalyticsOf(const World& world) {
  const PlatformServices* services = world.FindSystem<PlatformServices>();
  return services ? services->analytics_ : nullptr;
}

}  // namespace engine
