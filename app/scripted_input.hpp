#pragma once
// Scripted input files: timed touches, axes, button clicks and method calls that drive a
// headless run (see DESIGN.md, "Scripted input").
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"

namespace engine {
class Registry;
}

namespace app {

struct ScriptedEvent {
  double t = 0;
  nlohmann::ordered_json body;  // {"touch": ...}, {"axis": ...}, {"click": "@id"} or {"call": {...}}
};

// Reads and checks the file; throws engine::SceneError naming the file, the event and what is wrong.
std::vector<ScriptedEvent> ReadScriptedInput(const std::filesystem::path& file);

// Hands each event to the World's services in the input phase of the first frame at or past
// its time; installed before the input service so that scripted touches count that frame.
class ScriptedInput final : public engine::System {
 public:
  ScriptedInput(engine::World& world, std::vector<ScriptedEvent> events, const engine::Registry& registry)
      : world_(world), events_(std::move(events)), registry_(registry) {}
  void Step(float dt) override;
  bool finished() const { return next_ >= events_.size(); }
  double lastEventTime() const { return events_.empty() ? 0 : events_.back().t; }

 private:
  void Deliver(const ScriptedEvent& e);
  engine::World& world_;
  std::vector<ScriptedEvent> events_;
  const engine::Registry& registry_;
  size_t next_ = 0;
};

}  // namespace app
