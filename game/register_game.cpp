/*
 * Lists the game's own types and has each one describe itself to the registry through its static
 * Bind. RegisterAllTypes calls this after the engine's layers have registered theirs. The function
 * keeps no state and makes no choices: it is a straight run of calls on the one registry it is
 * handed. A new component therefore needs two additions here, its header among the includes and
 * its Bind call in the list, since nothing in the function would discover it otherwise.
 */
#include "game/register_game.hpp"

#include "engine/scene/registry.hpp"
#include "game/cameras/change_camera_view.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/blinking_3d_text.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/clock_timer.hpp"
#include "game/gameplay/collider_enabler.hpp"
#include "game/gameplay/interactions/change_height_trigger.hpp"
#include "game/gameplay/interactions/dead_zone_trigger.hpp"
#include "game/gameplay/interactions/doll_controller.hpp"
#include "game/gameplay/interactions/enabled_by_prefs.hpp"
#include "game/gameplay/interactions/marker_look_at.hpp"
#include "game/gameplay/interactions/on_bullet_collide.hpp"
#include "game/gameplay/interactions/particle_collision.hpp"
#include "game/gameplay/interactions/rolling_ball_controller.hpp"
#include "game/gameplay/interactions/siren_head_controller.hpp"
#include "game/gameplay/interactions/trigger_event_relay.hpp"
#include "game/gameplay/level_scripts/level_green_light.hpp"
#include "game/gameplay/level_scripts/level_guillotine.hpp"
#include "game/gameplay/level_scripts/level_hall_one.hpp"
#include "game/gameplay/level_scripts/level_metro.hpp"
#include "game/gameplay/level_scripts/level_pig.hpp"
#include "game/gameplay/level_scripts/level_ship.hpp"
#include "game/gameplay/level_scripts/level_shoot_range.hpp"
#include "game/gameplay/level_scripts/level_stairs.hpp"
#include "game/gameplay/level_scripts/level_sugar_comb.hpp"
#include "game/gameplay/level_scripts/load_next_level.hpp"
#include "game/gameplay/level_scripts/scene_loader.hpp"
#include "game/gameplay/line_renderer_animator.hpp"
#include "game/gameplay/lose_component.hpp"
#include "game/gameplay/mission_waypoint.hpp"
#include "game/gameplay/move_with.hpp"
#include "game/gameplay/play_audio_source_at_start.hpp"
#include "game/gameplay/player_meta.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "game/input/axis_to_vector.hpp"
#include "game/input/disable_by_timer.hpp"
#include "game/input/disable_on_click.hpp"
#include "game/input/touch_to_vector.hpp"
#include "game/movement/character_movement.hpp"
#include "game/movement/get_next_waypoint.hpp"
#include "game/movement/nav_mesh_agent_moving.hpp"
#include "game/movement/rotate_object.hpp"
#include "game/movement/rotate_object_z.hpp"
#include "game/ui/get_active_scene_index.hpp"
#include "game/ui/get_total_next_level.hpp"
#include "game/ui/select_level.hpp"
#include "game/ui/ui_move_locator.hpp"

namespace game {

void RegisterGame(engine::Registry& r) {
  // Comes ahead of the components: NavMeshAgentMoving, bound further down, has a field of this
  // class's Animations enumeration.
  Gameplay::AnimatorConstants::Bind(r);
  Gameplay::SetAnimationTrigger::Bind(r);
  Gameplay::CaptureObject::Bind(r);
  Gameplay::Interactions::ChangeHeightTrigger::Bind(r);
  Input::AxisToVector::Bind(r);
  Input::TouchToVector::Bind(r);
  // Binds the type with no fields, so its move and turn speeds come from the class itself and
  // cannot be set by name. Its base MonoCache has no Bind and needs no line here.
  Movement::CharacterMovement::Bind(r);
  Gameplay::ClockTimer::Bind(r);
  Gameplay::Blinking3DText::Bind(r);
  Input::DisableByTimer::Bind(r);
  Input::DisableOnClick::Bind(r);
  // This type and the next each bind a field called speed, in degrees per second; they differ only
  // in the axis they turn about, so an object's type decides how it spins.
  Movement::RotateObject::Bind(r);
  Movement::RotateObjectZ::Bind(r);
  Gameplay::MoveWith::Bind(r);
  Gameplay::LineRendererAnimator::Bind(r);
  PlayAudioSourceAtStart::Bind(r);
  Gameplay::MissionWaypoint::Bind(r);
  Gameplay::Interactions::MarkerLookAt::Bind(r);
  Cameras::SmoothFollow::Bind(r);
  Cameras::ChangeCameraView::Bind(r);
  Other::UiMoveLocator::Bind(r);
  Gameplay::PlayerMeta::Bind(r);
  Gameplay::Interactions::EnabledByPrefs::Bind(r);
  Gameplay::Interactions::TriggerEventRelay::Bind(r);
  Gameplay::Interactions::ParticleCollision::Bind(r);
  Gameplay::Interactions::OnBulletCollide::Bind(r);
  // This type and the next work as a pair: GetNextWaypoint refuses an object that has no
  // NavMeshAgentMoving, so a patrol needs both lines.
  Movement::NavMeshAgentMoving::Bind(r);
  Movement::GetNextWaypoint::Bind(r);
  Gameplay::Interactions::DeadZoneTrigger::Bind(r);
  Gameplay::Interactions::DollController::Bind(r);
  Gameplay::Interactions::SirenHeadController::Bind(r);
  Gameplay::Interactions::RollingBallController::Bind(r);
  Gameplay::LoseComponent::Bind(r);
  Gameplay::ColliderEnabler::Bind(r);
  Gameplay::LevelScripts::SceneLoader::Bind(r);
  Gameplay::LevelScripts::LoadNextLevel::Bind(r);
  Gameplay::LevelScripts::LevelGreenLight::Bind(r);
  Gameplay::LevelScripts::LevelGuillotine::Bind(r);
  Gameplay::LevelScripts::LevelHallOne::Bind(r);
  Gameplay::LevelScripts::LevelMetro::Bind(r);
  Gameplay::LevelScripts::LevelPig::Bind(r);
  Gameplay::LevelScripts::LevelShootRange::Bind(r);
  Gameplay::LevelScripts::LevelShip::Bind(r);
  Gameplay::LevelScripts::LevelStairs::Bind(r);
  Gameplay::LevelScripts::LevelSugarComb::Bind(r);
  SelectLevel::Bind(r);
  // This type and the next both bind a nextScene flag, but the first counts from the active
  // scene's index and the second from the stored level number, so the two labels can differ.
  GetActiveSceneIndex::Bind(r);
  GetTotalNextLevel::Bind(r);
}

}  // namespace game
