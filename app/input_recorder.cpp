/*
 * Turns each frame's sampled input into timed JSON events and writes them to one file. Step drives
 * it: it starts listening to new buttons, then passes queued calls, touches and axes through Add
 * into chunk_, which Flush writes at tail_. Clicks reach it only through clicked_, which the
 * button listeners set and Step clears once the touches are read. presses_ ties a finger to its
 * button from the touch's beginning to its end, so that a click can be told by the button's id.
 */
#include "app/input_recorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/options.hpp"
#include "engine/core/quote.hpp"

namespace app {

namespace {

constexpr std::string_view kHead = "{\"events\": [";
constexpr std::string_view kTail = "\n]}\n";

engine::InputSystem& InputOf(engine::World& world) {
  // Runs in the constructor's initializer list, before the file is opened, so a world without the
  // service leaves no file behind.
  auto* input = world.FindSystem<engine::InputSystem>();
  if (input == nullptr) throw std::logic_error("the recorder needs the input service");
  return *input;
}

// Reads errno as it stands, so call it right after the system call that failed.
std::string CannotWrite(const std::string& file) {
  return "--record: cannot write " + engine::Quote(file) + ": " + std::strerror(errno);
}

}  // namespace

InputRecorder& InputRecorder::Install(engine::World& world, const std::filesystem::path& file, bool overwrite) {
  return world.AddSystem(engine::FramePhase::Input, std::make_unique<InputRecorder>(world, file, overwrite));
}

InputRecorder::InputRecorder(engine::World& world, const std::filesystem::path& file, bool overwrite)
    : world_(world), input_(InputOf(world)), fileName_(file.string()) {
  // O_EXCL makes the existence check part of the creation: an existing file fails with EEXIST and
  // keeps its contents.
  fd_ = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL), 0644);
  if (fd_ < 0 && errno == EEXIST)
    throw UsageError("--record: " + engine::Quote(fileName_) + " exists (add --force to overwrite it)");
  if (fd_ < 0) throw std::runtime_error(CannotWrite(fileName_));
  chunk_.assign(kHead);
  Flush();
}

InputRecorder::~InputRecorder() { ::close(fd_); }

void InputRecorder::RecordCall(const std::string& target, const std::string& method, const engine::Json& arg) {
  engine::Json call = {{"target", target}, {"method", method}};
  if (!arg.is_null()) call["arg"] = arg;
  calls_.push_back(std::move(call));
}

void InputRecorder::Step(float) {
  // First: a button pressed in the first frame of its scene is known when its touch is read.
  WatchNewButtons();
  // The calls are moved from, which leaves hollow values in calls_ until the clear below.
  for (engine::Json& call : calls_) Add({{"call", std::move(call)}});
  calls_.clear();
  for (const engine::Touch& touch : input_.touches()) RecordTouch(touch);
  // Cleared only after every touch is read: the listeners set it before this Step, and RecordTouch
  // needs it.
  clicked_ = false;
  RecordAxes();
  Flush();
}

void InputRecorder::RecordTouch(const engine::Touch& touch) {
  using engine::TouchPhase;
  if (touch.phase == TouchPhase::Stationary) return;
  TouchPhase phase = touch.phase;
  std::string clickedId;
  if (phase == TouchPhase::Began) {
    // Storing the press marks the button as held, so a second finger that begins in the same frame
    // is not given the same one.
    if (const engine::Button* button = NewlyPressedButton())
      presses_.push_back({touch.fingerId, button->object().id()});
  } else if (phase != TouchPhase::Moved) {
    auto press =
        std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.fingerId == touch.fingerId; });
    if (press != presses_.end()) {
      if (phase == TouchPhase::Ended && clicked_) {
        // Copied before the erase below, which destroys the press. With a button id of "play", the
        // file gets the touch as canceled, then a click on "@play".
        clickedId = press->buttonId;
        phase = TouchPhase::Canceled;
      }
      presses_.erase(press);
    }
  }
  Add({{"touch",
        {{"finger", touch.fingerId},
         {"phase", engine::TouchPhaseName(phase)},
         {"pos", {static_cast<double>(touch.position.x), static_cast<double>(touch.position.y)}}}}});
  if (!clickedId.empty()) Add({{"click", "@" + clickedId}});
}

const engine::Button* InputRecorder::NewlyPressedButton() const {
  for (const engine::Ref<engine::Button>& ref : watched_) {
    const engine::Button* button = ref.Get();
    if (button == nullptr || !button->pressed()) continue;
    const bool held = std::any_of(presses_.begin(), presses_.end(),
                                  [&](const Press& p) { return p.buttonId == button->object().id(); });
    if (!held) return button;
  }
  return nullptr;
}

void InputRecorder::RecordAxes() {
  engine::Json changed = engine::Json::object();
  for (size_t i = 0; i < axes_.size(); ++i) {
    const float value = input_.GetAxis(i);
    // Only changes are kept, starting from 0: values of 0, 1, 1, 0 over four frames give events in
    // the second and the fourth.
    if (value == axes_[i]) continue;
    axes_[i] = value;
    changed[std::string(engine::InputSystem::kAxisNames[i])] = static_cast<double>(value);
  }
  if (!changed.empty()) Add({{"axis", std::move(changed)}});
}

// Buttons show their clicks to listeners only; each one gets a listener once. A clone
// copies its original's listener, which sets the same flag, so watching it again is harmless.
void InputRecorder::WatchNewButtons() {
  std::erase_if(watched_, [](const engine::Ref<engine::Button>& ref) { return !ref; });
  world_.ForEachComponent<engine::Button>([this](engine::Button& button) {
    const bool known = std::any_of(watched_.begin(), watched_.end(),
                                   [&](const engine::Ref<engine::Button>& ref) { return ref.Get() == &button; });
    if (known) return;
    watched_.emplace_back(&button);
    button.AddListener([this] { clicked_ = true; });
  });
}

void InputRecorder::Add(engine::Json event) {
  engine::Json timed = {{"t", world_.time().time}};
  timed.update(event);
  // The first event follows the opening bracket and takes no comma; empty_ then stays false for
  // the rest of the file.
  chunk_ += empty_ ? "\n" : ",\n";
  chunk_ += timed.dump();
  empty_ = false;
}

// One write puts the frame's events over the old closing brackets and new ones after them,
// so the file never stops being whole, even if the game dies right after.
void InputRecorder::Flush() {
  if (chunk_.empty()) return;
  chunk_ += kTail;
  const ssize_t written = ::pwrite(fd_, chunk_.data(), chunk_.size(), tail_);
  if (written != static_cast<ssize_t>(chunk_.size())) throw std::runtime_error(CannotWrite(fileName_));
  // Steps past the events but not the brackets, so the next write covers them. The constructor's
  // flush writes 12 + 4 bytes and leaves tail_ at 12.
  tail_ += static_cast<long long>(chunk_.size() - kTail.size());
  chunk_.clear();
}

}  // namespace app
