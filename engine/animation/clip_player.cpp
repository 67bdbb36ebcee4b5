/*
 * Turns frame time into a local pose. Keys come in through ReadField and Validate checks their
 * order; Play then rewinds and poses the object at once, and Update advances the time and hands it
 * to ApplyPose, which samples position, rotation and scale separately. Sampling and length() both
 * count on the keys being in time order.
 */
#include "engine/animation/clip_player.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

namespace {

using Channel = std::optional<Vec3> ClipKey::*;

// The channel's value at time t: linear between the two keys that give it around t,
// the nearest such key's value outside them. Null when no key gives the channel.
std::optional<Vec3> Sample(const std::vector<ClipKey>& keys, Channel channel, float t) {
  // Last key at or before t that gives this channel; keys without the channel are skipped, so they
  // never break up a span.
  const ClipKey* before = nullptr;
  for (const ClipKey& key : keys) {
    if (!(key.*channel)) continue;
    if (key.t <= t) {
      before = &key;
      continue;
    }
    // t lies before the first key giving the channel, so that key's value holds.
    if (!before) return key.*channel;
    float span = key.t - before->t;
    // With keys at 1 s and 3 s, t = 1.5 gives 0.5 / 2 = 0.25 of the way.
    float f = span > 0.f ? (t - before->t) / span : 1.f;
    return Lerp(*(before->*channel), *(key.*channel), f);
  }
  return before ? before->*channel : std::nullopt;
}

}  // namespace

void ReadField(const nlohmann::ordered_json& v, ClipKey& out, const RefResolver& r) {
  if (!v.is_object())
    throw FieldError("expected a key {\"t\", \"position\", \"rotation\", \"scale\"}, got " + Describe(v));
  if (!v.contains("t")) throw FieldError("a key needs \"t\"");
  for (auto& [name, value] : v.items()) {
    try {
      if (name == "t")
        ReadField(value, out.t, r);
      else if (name == "position")
        ReadField(value, out.position.emplace(), r);
      else if (name == "rotation")
        ReadField(value, out.rotation.emplace(), r);
      else if (name == "scale")
        ReadField(value, out.scale.emplace(), r);
      else
        throw FieldError("unknown key field \"" + name + "\"");
    } catch (const FieldError& e) {
      // Prefixes the field name, so a nested error reads as a path to the bad value.
      throw FieldError(name + ": " + e.what());
    }
  }
}

void ClipPlayer::Bind(Registry& r) {
  r.Type<ClipPlayer>()
      .Field("keys", &ClipPlayer::keys_)
      .Field("loop", &ClipPlayer::loop_)
      .Field("playOnStart", &ClipPlayer::playOnStart_)
      .Method("Play", &ClipPlayer::Play)
      .Method("Stop", &ClipPlayer::Stop);
}

void ClipPlayer::Validate() const {
  for (size_t i = 0; i < keys_.size(); ++i) {
    std::string where = "keys[" + std::to_string(i) + "].t: ";
    if (keys_[i].t < 0.f) throw FieldError(where + "must not be negative");
    if (i > 0 && keys_[i].t < keys_[i - 1].t) throw FieldError(where + "keys must be in time order");
  }
}

void ClipPlayer::Start() {
  if (playOnStart_) Play();
}

void ClipPlayer::Play() {
  playing_ = true;
  time_ = 0.f;
  ApplyPose(0.f);
  EmitTrace("play");
}

void ClipPlayer::Stop() {
  if (!playing_) return;
  playing_ = false;
  EmitTrace("stop");
}

void ClipPlayer::Update() {
  if (!playing_) return;
  time_ += world().time().deltaTime;
  if (time_ < length()) return ApplyPose(time_);
  // A zero length cannot loop, since fmod by zero gives NaN; such a clip takes the ending path
  // below.
  if (loop_ && length() > 0.f) {
    // Keeps the overrun so the loop holds its pace: 2.3 s into a 2 s clip resumes at 0.3 s.
    time_ = std::fmod(time_, length());
    return ApplyPose(time_);
  }
  // Clamped to the end, so time() reports the length after a finished clip.
  time_ = length();
  ApplyPose(time_);
  Stop();
}

void ClipPlayer::ApplyPose(float t) {
  Transform& tr = transform();
  if (auto p = Sample(keys_, &ClipKey::position, t)) tr.SetLocalPosition(*p);
  if (auto e = Sample(keys_, &ClipKey::rotation, t)) tr.SetLocalEulerAngles(*e);
  if (auto s = Sample(keys_, &ClipKey::scale, t)) tr.SetLocalScale(*s);
}

void ClipPlayer::EmitTrace(std::string_view value) {
  if (object().Traced()) world().trace().Emit("clip", object().id(), {{"value", value}});
}

}  // namespace engine
