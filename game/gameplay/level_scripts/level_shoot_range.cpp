/*
 * Runs a level in linked stages whose progress is kept in lists of flags. Taking the soldier swaps
 * to his camera and the shooting screen until every gate flag is set, which hands control back to
 * the spirit. Each column then falls, and after a delay CheckColumn weighs the dead VIPs against
 * the columns left to choose win, lose or another try. The podium hooks stand apart and override
 * the camera between entering and leaving the zone. List indexing is unchecked, so the hooks
 * depend on the sizes Validate demands.
 */
#include "game/gameplay/level_scripts/level_shoot_range.hpp"

#include <algorithm>
#include <string>

#include "engine/animation/clip_player.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/effects/sound_source.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/capture_object.hpp"

namespace Gameplay::LevelScripts {

// Forwards to the engine's reader for the wrapped value, so scene data holds that value directly,
// with no object around it.
void ReadField(const engine::Json& v, Flag& out, const engine::RefResolver& r) { engine::ReadField(v, out.value, r); }

namespace {

// An empty list gives true, so a caller needs a list that is known to have entries.
bool AllSet(const std::vector<Flag>& flags) {
  return std::all_of(flags.begin(), flags.end(), [](Flag f) { return f.value; });
}

int CountSet(const std::vector<Flag>& flags) {
  return static_cast<int>(std::count_if(flags.begin(), flags.end(), [](Flag f) { return f.value; }));
}

void AtLeast(size_t size, size_t wanted, std::string_view field) {
  if (size < wanted)
    throw engine::FieldError(std::string(field) + ": needs at least " + std::to_string(wanted) + " entries, has " +
                             std::to_string(size));
}

// `last` is inclusive and neither end is checked against the size. Empty entries are skipped.
void SetEach(const std::vector<engine::Ref<engine::Object>>& objects, int first, int last, bool active) {
  for (int i = first; i <= last; ++i)
    if (engine::Object* o = objects[i].Get()) o->SetActive(active);
}

}  // namespace

void LevelShootRange::Bind(engine::Registry& r) {
  r.Type<LevelShootRange>()
      .Required("shootScreen", &LevelShootRange::shootScreen)
      .Required("winScreen", &LevelShootRange::winScreen)
      .Required("loseScreen", &LevelShootRange::loseScreen)
      .Required("shootLabel", &LevelShootRange::shootLabel)
      .Required("shootParticles", &LevelShootRange::shootParticles)
      .Required("spoke", &LevelShootRange::spoke)
      .Required("cam", &LevelShootRange::cam)
      .Required("soldier", &LevelShootRange::soldier)
      .Required("camSoldier", &LevelShootRange::camSoldier)
      .Field("gateOpened", &LevelShootRange::gateOpened)
      .Required("arrows", &LevelShootRange::arrows)
      .Required("markers", &LevelShootRange::markers)
      .Required("columns", &LevelShootRange::columns)
      .Required("columnsUsed", &LevelShootRange::columnsUsed)
      .Required("vipDead", &LevelShootRange::vipDead)
      .Required("vips", &LevelShootRange::vips)
      .Required("survs", &LevelShootRange::survs)
      .Required("podium", &LevelShootRange::podium)
      .Required("podiumCameraTarget", &LevelShootRange::podiumCameraTarget)
      .Method("CaptureSoldier", &LevelShootRange::CaptureSoldier)
      .Method("Shoot", &LevelShootRange::Shoot)
      .Method("GateOne", &LevelShootRange::GateOne)
      .Method("GateTwo", &LevelShootRange::GateTwo)
      .Method("GateThree", &LevelShootRange::GateThree)
      .Method("CheckAllGate", &LevelShootRange::CheckAllGate)
      .Method("CaptureColumnOne", &LevelShootRange::CaptureColumnOne)
      .Method("CaptureColumnTwo", &LevelShootRange::CaptureColumnTwo)
      .Method("CaptureColumnThree", &LevelShootRange::CaptureColumnThree)
      .Method("VipOne", &LevelShootRange::VipOne)
      .Method("VipTwo", &LevelShootRange::VipTwo)
      .Method("EnterPodiumZone", &LevelShootRange::EnterPodiumZone)
      .Method("ExitPodiumZone", &LevelShootRange::ExitPodiumZone);
}

void LevelShootRange::Validate() const {
  AtLeast(gateOpened.size(), kGates, "gateOpened");
  AtLeast(arrows.size(), kGuides, "arrows");
  AtLeast(markers.size(), kGuides, "markers");
  AtLeast(columns.size(), kColumns, "columns");
  AtLeast(columnsUsed.size(), kColumns, "columnsUsed");
  AtLeast(vips.size(), kVipsNamed, "vips");
  // The sizes must match exactly: Win uses one index for both lists, and CheckColumn compares the
  // count of dead flags with the number of VIPs.
  if (vipDead.size() != vips.size())
    throw engine::FieldError("vipDead: needs one entry per VIP (" + std::to_string(vips.size()) + "), has " +
                             std::to_string(vipDead.size()));
  if (!cam->GetComponent<engine::Camera>()) throw engine::FieldError("cam: the object has no Camera");
  if (!spoke->GetComponent<CaptureObject>())
    throw engine::FieldError("spoke: the object has no " + std::string(CaptureObject::kTypeName));
  // A long enough list may still hold an empty entry, so each reference is tested before its
  // component. Column uses both unchecked.
  for (int i = 0; i < kColumns; ++i)
    if (!columns[i] || !columns[i]->GetComponent<engine::ClipPlayer>())
      throw engine::FieldError("columns: [" + std::to_string(i) + "]: the object has no ClipPlayer");
}

void LevelShootRange::Start() {
  camSoldier->SetActive(false);
  cam->object().SetActive(true);
  // Only entry 0 of each list shows at first; entries 1 to kGuides - 1 wait for CheckAllGate.
  SetEach(arrows, 0, 0, true);
  SetEach(arrows, 1, kGuides - 1, false);
  SetEach(markers, 0, 0, true);
  SetEach(markers, 1, kGuides - 1, false);
}

void LevelShootRange::CaptureSoldier() {
  shootScreen->SetActive(true);
  shootLabel->SetActive(true);
  camSoldier->SetActive(true);
  cam->object().SetActive(false);
  SetEach(arrows, 0, 0, false);
  // Only the label goes away here; the shoot screen stays until CheckAllGate hides it.
  After(kShootLabelFor, [this] {
    if (engine::Object* label = shootLabel.Get()) label->SetActive(false);
  });
}

void LevelShootRange::Shoot() {
  shootParticles->Play(true);
  if (auto* sound = shootParticles->GetComponent<engine::SoundSource>()) sound->Play();
}

void LevelShootRange::Gate(int i) {
  // The flag has to be set before the check, or the last gate would not count.
  gateOpened[i].value = true;
  CheckAllGate();
}

void LevelShootRange::CheckAllGate() {
  if (!AllSet(gateOpened)) return;
  camSoldier->SetActive(false);
  cam->object().SetActive(true);
  ReleaseSpirit(*spoke, *cam);
  SetEach(arrows, 1, kGuides - 1, true);
  SetEach(markers, 1, kGuides - 1, true);
  shootScreen->SetActive(false);
  // A dead soldier must not keep turning with the stick that now steers the spirit.
  if (auto* control = soldier->GetComponent<CaptureObject>()) control->LoseControlSilent();
  FireTrigger(*soldier, AnimatorConstants::Suicide);
  AwardCoins(kCoinsPerBody);
}

void LevelShootRange::Column(int i) {
  engine::Object& column = *columns[i];
  column.GetComponent<engine::ClipPlayer>()->Play();
  columnsUsed[i].value = true;
  // The column is marked used at once but judged only after this delay, so VIPs marked dead during
  // the fall are counted. CheckColumn runs even if the column itself is gone.
  After(kColumnSettlesAfter, [this, fallen = engine::Ref<engine::Object>(&column)] {
    if (engine::Object* c = fallen.Get()) SettleColumn(*c);
    CheckColumn();
  });
}

// The fallen column turns with the podium from now on, and no longer counts as the player's
// body, so it kills nobody else.
void LevelShootRange::SettleColumn(engine::Object& column) {
  column.SetTag("Untagged");
  column.transform().SetParent(podium.Get());
  if (auto* body = column.GetComponent<engine::RigidBody>()) world().Destroy(*body);
  if (auto* clip = column.GetComponent<engine::ClipPlayer>()) clip->Stop();
}

// The order of the tests decides the result. With three VIPs, three dead win even with columns
// left; one dead with a column left wakes the spirit for another try; with all columns used, none
// dead loses and one dead wins.
void LevelShootRange::CheckColumn() {
  const int dead = CountSet(vipDead);
  if (dead == static_cast<int>(vips.size())) return Win();
  if (!AllSet(columnsUsed)) return WakeSpirit();
  if (dead == 0) {
    ShowAfter(*loseScreen, kLoseScreenAfter);
    return;
  }
  Win();
}

void LevelShootRange::Vip(int i) {
  // The flag makes each VIP pay and count once, however often the hook fires.
  if (vipDead[i].value) return;
  FireTrigger(*vips[i], AnimatorConstants::Dying);
  vipDead[i].value = true;
  AwardCoins(kCoinsPerBody);
}

void LevelShootRange::Win() {
  for (const engine::Ref<engine::Object>& surv : survs) {
    // Paid for each entry, present or not; the VIPs still alive, handled below, fall back and pay
    // nothing.
    AwardCoins(kCoinsPerBody);
    if (engine::Object* body = surv.Get()) FireTrigger(*body, AnimatorConstants::ChickenDance);
  }
  for (size_t j = 0; j < vips.size(); ++j)
    if (!vipDead[j].value)
      if (engine::Object* vip = vips[j].Get()) FireTrigger(*vip, AnimatorConstants::FallBack);
  ShowAfter(*winScreen, kWinScreenAfter);
}

// Unlike ReleaseSpirit, this makes no change to the camera's target. Validate has made sure of the
// CaptureObject.
void LevelShootRange::WakeSpirit() {
  spoke->SetActive(true);
  spoke->GetComponent<CaptureObject>()->EnableControl();
}

void LevelShootRange::EnterPodiumZone() {
  // Stopping the old easing first keeps a second entry from running two at once.
  camDisp.Stop();
  cam->SetEnabled(false);
  // This has no end of its own, so ExitPodiumZone must stop it. Each frame closes a share of the
  // remaining gap in both field of view and position.
  camDisp = EachFrame([this] {
    if (auto* lens = cam->GetComponent<engine::Camera>())
      lens->SetFieldOfView(engine::Ease(lens->fieldOfView(), kPodiumFieldOfView, DeltaTime(), kPodiumEase));
    engine::Transform& view = *cam->transform;
    view.SetPosition(engine::Ease(view.position(), podiumCameraTarget->position(), DeltaTime(), kPodiumEase));
  });
}

void LevelShootRange::ExitPodiumZone() {
  camDisp.Stop();
  cam->SetEnabled(true);
  // The field of view returns in one step, without easing. The Camera is used unchecked because
  // Validate refuses a cam that has none.
  cam->GetComponent<engine::Camera>()->SetFieldOfView(kFollowFieldOfView);
}

}  // namespace Gameplay::LevelScripts
