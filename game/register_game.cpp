#include "game/register_game.hpp"

#include "engine/scene/registry.hpp"
#include "game/cameras/change_camera_view.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/interactions/change_height_trigger.hpp"
#include "game/gameplay/interactions/enabled_by_prefs.hpp"
#include "game/gameplay/interactions/particle_collision.hpp"
#include "game/gameplay/interactions/trigger_event_relay.hpp"
#include "game/gameplay/level_scripts/load_next_level.hpp"
#include "game/gameplay/level_scripts/scene_loader.hpp"
#include "game/gameplay/player_meta.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "game/input/axis_to_vector.hpp"
#include "game/input/touch_to_vector.hpp"
#include "game/movement/character_movement.hpp"
#include "game/ui/level_labels.hpp"
#include "game/ui/select_level.hpp"
#include "game/ui/ui_move_locator.hpp"

namespace game {

void RegisterGame(engine::Registry& r) {
  Gameplay::AnimatorConstants::Bind(r);
  Gameplay::SetAnimationTrigger::Bind(r);
  Gameplay::CaptureObject::Bind(r);
  Gameplay::Interactions::ChangeHeightTrigger::Bind(r);
  Input::AxisToVector::Bind(r);
  Input::TouchToVector::Bind(r);
  Movement::CharacterMovement::Bind(r);
  Cameras::SmoothFollow::Bind(r);
  Cameras::ChangeCameraView::Bind(r);
  Other::UiMoveLocator::Bind(r);
  Gameplay::PlayerMeta::Bind(r);
  Gameplay::Interactions::EnabledByPrefs::Bind(r);
  Gameplay::Interactions::TriggerEventRelay::Bind(r);
  Gameplay::Interactions::ParticleCollision::Bind(r);
  Gameplay::Interactions::OnBulletCollide::Bind(r);
  Gameplay::LevelScripts::SceneLoader::Bind(r);
  Gameplay::LevelScripts::LoadNextLevel::Bind(r);
  SelectLevel::Bind(r);
  GetActiveSceneIndex::Bind(r);
  GetTotalNextLevel::Bind(r);
}

}  // namespace game
