/*
 * Plays the game's levels from their walkthrough files and picks out the frames in which nothing
 * new happens. Each LevelSession runs in a temporary folder of its own, which is removed with it.
 * EventFrames plays a level through once and returns the frames that had trace events, in
 * ascending order, the form SteadyFrames needs for its search. SteadyFrames compares each frame
 * with what earlier calls saw, so its answers depend on the calls being made in frame order.
 */
#include "support/level_play.hpp"

#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <algorithm>
#include <variant>

#include "engine/physics/physics_system.hpp"
#include "engine/scene/scene_list.hpp"
#include "game/gameplay/progress.hpp"

namespace bench {

namespace fs = std::filesystem;

// Scenes before kFirstLevelIndex are left out. A walkthrough is paired with its scene by file stem
// alone, and its existence is not checked here.
std::vector<Level> ShippedLevels(int width, int height) {
  const fs::path assets = app::FindAssets(std::nullopt);
  const engine::SceneList scenes = engine::SceneList::Load(assets / "scenes" / "scenes.json");
  std::vector<Level> levels;
  for (int i = Gameplay::kFirstLevelIndex; i < scenes.count(); ++i) {
    const std::string stem = scenes.at(i).file.stem().string();
    levels.push_back({stem, scenes.at(i).file, assets / "walkthroughs" / (stem + ".json"), width, height});
  }
  return levels;
}

namespace {

// The process id keeps concurrent processes apart. Two sessions of the same level within one
// process would share the folder, and the first to end would remove it.
fs::path MakeFolder(const Level& level) {
  const fs::path dir = fs::temp_directory_path() /
                       ("haunt_level_play_" + std::to_string(::getpid()) + "_" + level.scene.stem().string());
  fs::create_directories(dir);
  return dir;
}

app::Options OptionsFor(const Level& level, const fs::path& data) {
  app::Options o;
  o.headless = true;
  o.scene = level.scene.string();
  o.dataDir = data.string();
  o.input = level.walkthrough.string();
  o.width = level.width;
  o.height = level.height;
  o.seconds = kMaxPlaySeconds;
  return o;
}

}  // namespace

// The options for session_ read data_, so data_ must be declared before it in the class: members
// are initialised in declaration order.
LevelSession::LevelSession(const Level& level) : data_(MakeFolder(level)), session_(OptionsFor(level, data_)) {}

LevelSession::~LevelSession() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(data_, ignored);
}

std::vector<int64_t> EventFrames(const Level& level, bool& won) {
  LevelSession run(level);
  app::Session& session = run.session();
  const engine::Time& time = session.world().time();
  std::vector<int64_t> frames;
  // Set before Start, so events traced while starting are caught too. Several events in one frame
  // are kept once: 10, 10, 12 becomes 10, 12.
  session.world().trace().SetListener([&](const engine::Trace::Json&) {
    if (frames.empty() || frames.back() != time.frame) frames.push_back(time.frame);
  });
  session.Start();
  won = PlayThrough(session, [&] { session.RunFrame(kPlayDt); });
  return frames;
}

// Each check also updates its record, so it stands to the left of `||`: on the right, an earlier
// hit would skip it and the change would be reported a frame late.
bool SteadyFrames::Steady(engine::World& world, const engine::gl::FrameDesc& frame) {
  bool appeared = NewObject(world);
  appeared = NewTimer(world) || appeared;
  // More matches counts to slots by call order, so every frame must start at slot 0 and pass the
  // lists in the same order.
  next_ = 0;
  for (size_t count : {frame.meshes.size(), frame.characters.size(), frame.lines.size(), frame.texts.size(),
                       frame.particles.size(), frame.ui.size()})
    appeared = More(count) || appeared;
  appeared = NewCollisionPair(world) || appeared;
  for (const auto& m : frame.meshes) appeared = NewTexture(m.texture) || appeared;
  for (const auto& l : frame.lines) appeared = NewTexture(l.texture) || appeared;
  for (const auto& item : frame.ui)
    if (const auto* quad = std::get_if<engine::gl::UiQuad>(&item)) appeared = NewTexture(quad->texture) || appeared;
  const int64_t now = world.time().frame;
  return !appeared && now > kWarmUpFrames && !std::binary_search(events_.begin(), events_.end(), now);
}

// New objects go to the end of the world's list.
bool SteadyFrames::NewObject(const engine::World& world) {
  const auto& objects = world.objects();
  const engine::Object* last = objects.empty() ? nullptr : objects.back().get();
  // An equal count with a different last object means one went and another came.
  const bool made = objects.size() > objectCount_ || (objects.size() == objectCount_ && last != lastObject_);
  objectCount_ = objects.size();
  lastObject_ = last;
  return made;
}

// Two colliders coming near each other is something new too: the physics makes the pair its
// collision algorithm (a compound body's with lists of its own), whether or not the two have
// been near before.
bool SteadyFrames::NewCollisionPair(const engine::World& world) {
  const auto* physics = world.FindSystem<engine::PhysicsSystem>();
  const size_t pairs =
      physics ? size_t(physics->bulletWorld().getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs()) : 0;
  const bool more = pairs > collisionPairs_;
  // Keeps the latest count, not the highest: 4, 3, 4 reports the second rise, because the
  // returning pair gets a new algorithm.
  collisionPairs_ = pairs;
  return more;
}

bool SteadyFrames::NewTimer(engine::World& world) {
  const uint64_t started = world.scheduler().startedCount();
  const bool more = started != timersStarted_;
  timersStarted_ = started;
  return more;
}

// Reports only a new maximum for its slot: 3, 5, 4, 5 gives true, true, false, false. A new slot
// starts at 0, so an empty list is nothing new.
bool SteadyFrames::More(size_t count) {
  if (next_ == most_.size()) most_.push_back(0);
  const bool more = count > most_[next_];
  most_[next_] = std::max(most_[next_], count);
  ++next_;
  return more;
}

bool SteadyFrames::NewTexture(const engine::gl::TextureImage& texture) {
  if (texture.rgba == nullptr) return false;
  // A known id with a changed version counts as new.
  const auto key = std::pair{texture.id, texture.version};
  if (std::find(textures_.begin(), textures_.end(), key) != textures_.end()) return false;
  textures_.push_back(key);
  return true;
}

}  // namespace bench
