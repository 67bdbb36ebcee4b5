/*
 * Collects the world and the stored settings into one JSON document and writes it indented by two
 * spaces. The ordered JSON type keeps keys in the order they are added, and floating-point poses
 * and the time are rounded, so that two dumps can be compared as text.
 */
#include "app/state_dump.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/gameplay/progress.hpp"

namespace app {

namespace {

using Json = nlohmann::ordered_json;

// Poses are rounded so that a dump compares across builds and compilers.
double Rounded(float v) { return std::round(v * 1e4) / 1e4; }

Json Describe(const engine::Object& o) {
  Json components = Json::array();
  for (const auto& c : o.components()) {
    // The transform is also in the component list, but its pose is written as the object's
    // position and rotation instead.
    if (c.get() == &o.transform()) continue;
    components.push_back({{"type", std::string(c->TypeName())}, {"enabled", c->enabled()}});
  }
  const engine::Vec3 p = o.transform().position();
  const engine::Vec3 r = o.transform().eulerAngles();
  return {{"id", o.id()},
          {"name", o.name()},
          {"tag", o.tag()},
          {"active", o.activeSelf()},
          {"activeInHierarchy", o.activeInHierarchy()},
          {"position", {Rounded(p.x), Rounded(p.y), Rounded(p.z)}},
          {"rotation", {Rounded(r.x), Rounded(r.y), Rounded(r.z)}},
          {"components", components}};
}

}  // namespace

void WriteStateDump(const engine::World& world, const engine::SettingsStore& settings,
                    const std::filesystem::path& file) {
  Json objects = Json::array();
  for (const auto& o : world.objects()) objects.push_back(Describe(*o));
  Json stored = Json::object();
  for (const auto& [key, value] : settings.All()) stored[key] = value;
  // Time keeps six decimals, so 1.23456789 is written as 1.234568. Coins read as 0 when the key
  // has never been stored.
  const Json dump = {{"scene", {{"index", world.sceneIndex()}, {"name", world.sceneName()}}},
                     {"time", std::round(world.time().time * 1e6) / 1e6},
                     {"frame", world.time().frame},
                     {"coins", settings.GetInt(Gameplay::ProgressKeys::kCoins, 0)},
                     {"settings", stored},
                     {"objects", objects}};
  std::ofstream out(file);
  out << dump.dump(2) << "\n";
  // A file that failed to open leaves the stream in a failed state, so this check after the write
  // covers that case too.
  if (!out) throw std::runtime_error("cannot write state dump " + file.string());
}

}  // namespace app
