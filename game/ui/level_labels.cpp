#include "game/ui/level_labels.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/scene/registry.hpp"
#include "engine/ui/text_label.hpp"
#include "game/gameplay/progress.hpp"

namespace {

void Show(engine::Component& self, const std::string& text) {
  if (auto* label = self.GetComponent<engine::TextLabel>()) label->SetText(text);
}

}  // namespace

void GetActiveSceneIndex::Bind(engine::Registry& r) {
  r.Type<GetActiveSceneIndex>().Field("nextScene", &GetActiveSceneIndex::nextScene);
}

void GetActiveSceneIndex::Start() {
  const int i = world().sceneIndex();
  const int n = nextScene ? 1 : 0;
  Show(*this, i + n < world().sceneCount() ? std::to_string(i + n - 1) : "1");
}

void GetTotalNextLevel::Bind(engine::Registry& r) {
  r.Type<GetTotalNextLevel>().Field("nextScene", &GetTotalNextLevel::nextScene);
}

void GetTotalNextLevel::Start() {
  const int number = Gameplay::Store().GetInt(Gameplay::ProgressKeys::kTotalNextLevel, 1);
  Show(*this, std::to_string(number + (nextScene ? 1 : 0)));
}
