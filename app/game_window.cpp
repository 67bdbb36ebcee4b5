#include "app/game_window.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "app/game_screen.hpp"
#include "app/input_recorder.hpp"
#include "app/pause_transitions.hpp"
#include "app/screenshot.hpp"
#include "app/session.hpp"
#include "engine/input/input_system.hpp"
#include "engine/render/render_system.hpp"
#include "game/gameplay/level_scripts/load_next_level.hpp"
#include "game/ui/select_level.hpp"

namespace app {

namespace {

// A stall (a breakpoint, a dragged window) does not teleport bodies: longer frames count as this.
constexpr float kMaxDelta = 0.1f;
constexpr float kMinDelta = 0.001f;
// Without vsync, frames are paced to this rate rather than spinning the processor.
constexpr std::chrono::duration<double> kPacedFrame{1.0 / 60.0};
using Phase = FrameTimeReadout::Phase;

// The GL driver (software GL above all) frees and takes again much of its working memory every
// frame. Handed back to the system each time (the heap's top trimmed, large blocks unmapped), it
// comes back as page faults, now and then as many as a whole frame's drawing costs; kept, the
// next frame reuses it.
void KeepFreedMemory() {
#ifdef __GLIBC__
  constexpr int kLargestHeapBlock = 32 << 20;  // the most glibc takes: larger blocks are mapped alone
  constexpr int kKeptFreeTop = 512 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeTop);
#endif
}

engine::InputSystem& InputOf(Session& session) {
  auto* input = session.world().FindSystem<engine::InputSystem>();
  if (input == nullptr) throw std::logic_error("the window needs the input service");
  return *input;
}

bool IsControllerDeviceEvent(const SDL_Event& e) {
  return e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED;
}

// A recording keeps the menu's level items as the calls they make, since the menu itself is
// the window's and not the game's.
void RecordLevelItem(engine::World& world, PauseMenu::Item item) {
  auto* recorder = world.FindSystem<InputRecorder>();
  if (recorder == nullptr) return;
  if (item == PauseMenu::Item::RestartLevel) {
    if (auto* restart = LevelRestart(world))
      recorder->RecordCall(
          "@" + restart->object().id() + ":" + std::string(Gameplay::LevelScripts::LoadNextLevel::kTypeName),
          "RestartLevel");
  } else if (item == PauseMenu::Item::LevelSelect) {
    if (auto* select = world.FindComponent<SelectLevel>())
      recorder->RecordCall("@" + select->object().id(), "SetActive", true);
  }
}

}  // namespace

GameWindow::GameWindow(Session& session, bool demo)
    : session_(session), frameTime_(session.options().frameTimes), input_(InputOf(session)), demo_(demo) {
  WindowInput::SetSdlHints();
  KeepFreedMemory();
  const Options& o = session.options();
  const bool opened = o.sizeGiven ? context_.OpenWindow(o.width, o.height) : context_.OpenWindow();
  if (!opened) throw std::runtime_error(context_.error());
  vsync_ = SDL_GL_GetSwapInterval() != 0;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) std::fprintf(stderr, "haunt: no gamepads: %s\n", SDL_GetError());
  renderer_ = std::make_unique<engine::gl::Renderer>();
  if (!renderer_->Init()) throw std::runtime_error(renderer_->error());
  FollowWindowSize();
  WarmUp();
  frameStart_ = std::chrono::steady_clock::now();
}

void GameWindow::WarmUp() {
  const FrameSize size = Size();
  if (!renderer_->WarmUp(size.width, size.height, DrawsToWindow(size))) throw std::runtime_error(renderer_->error());
  // The scene as it loaded, shown before the first frame steps it.
  Draw();
  Show();
  // The window's first events (mapped, exposed, focused, the devices found) take the system a
  // while to deliver: they are fetched now and wait in the queue for the first frame.
  SDL_PumpEvents();
}

bool GameWindow::Frame() {
  const float dt = NextDelta();
  frameTime_.Start(frameStart_);
  HandleEvents();
  if (quit_) return false;
  FollowWindowSize();
  frameTime_.Mark(Phase::Events);
  if (!menu_.isOpen()) {
    // Each write of progress on its own is a durable commit, a wait on the disk: a frame's
    // writes (a capture's coins, all at once) go as one, when the frame's step ends.
    engine::SettingsStore::Transaction frameWrites(session_.settings());
    session_.RunFrame(dt);
  }
  frameTime_.Mark(Phase::Update);
  Draw();
  if (session_.TakeScreenshotDue(session_.RunOver())) SaveScreenshot(*renderer_, *session_.options().screenshot);
  Show();
  frameTime_.Mark(Phase::Show);
  frameTime_.Record(session_.world().sceneName());
  if (!vsync_) std::this_thread::sleep_until(frameStart_ + kPacedFrame);
  return true;
}

void GameWindow::FinishScreenshot() {
  if (!session_.TakeScreenshotDue(true)) return;
  Draw();
  SaveScreenshot(*renderer_, *session_.options().screenshot);
}

float GameWindow::NextDelta() {
  const auto now = std::chrono::steady_clock::now();
  const float real = std::chrono::duration<float>(now - frameStart_).count();
  frameStart_ = now;
  if (session_.fixedStep()) return static_cast<float>(session_.options().dt);
  return std::clamp(real, kMinDelta, kMaxDelta);
}

void GameWindow::HandleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      quit_ = true;
      continue;
    }
    if (HandleWindowControl(event)) continue;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.ReleaseAll();
    if (menu_.isOpen()) {
      HandleMenuEvent(event);
      // Gamepads plugged in while paused are still opened.
      if (!IsControllerDeviceEvent(event)) continue;
    }
    input_.Handle(event, WindowSize(), session_.screen());
  }
}

bool GameWindow::HandleWindowControl(const SDL_Event& event) {
  const bool startButton =
      event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == SDL_CONTROLLER_BUTTON_START;
  if (startButton || (event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_ESCAPE)) {
    if (menu_.isOpen())
      menu_.Close();
    else
      Pause();
    return true;
  }
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  if (event.key.keysym.sym == SDLK_F11) {
    const bool full = (SDL_GetWindowFlags(context_.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(context_.window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
  }
  if (event.key.keysym.sym == SDLK_F3) {
    frameTime_.Toggle();
    return true;
  }
  return false;
}

void GameWindow::HandleMenuEvent(const SDL_Event& event) {
  const engine::Screen screen = session_.screen();
  const glm::vec2 window = WindowSize();
  // The item under a window point (selecting it), if any.
  auto itemAt = [&](glm::vec2 windowPoint) {
    return menu_.ItemAt(ScreenPointFromWindow(windowPoint, window, screen), screen);
  };
  switch (event.type) {
    case SDL_KEYDOWN:
      switch (event.key.keysym.scancode) {
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_W:
          menu_.MoveSelection(-1);
          return;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_S:
          menu_.MoveSelection(1);
          return;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_SPACE:
          Choose(menu_.selected());
          return;
        default:
          return;
      }
    case SDL_CONTROLLERBUTTONDOWN:
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP)
        menu_.MoveSelection(-1);
      else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN)
        menu_.MoveSelection(1);
      else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A)
        Choose(menu_.selected());
      return;
    case SDL_MOUSEMOTION:
      itemAt(glm::vec2(event.motion.x, event.motion.y));
      return;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) return;
      if (auto item = itemAt(glm::vec2(event.button.x, event.button.y))) Choose(*item);
      return;
    case SDL_FINGERDOWN:
      if (auto item = itemAt(glm::vec2(event.tfinger.x, event.tfinger.y) * window)) Choose(*item);
      return;
    default:
      return;
  }
}

void GameWindow::Pause() {
  menu_.Open(demo_ ? std::vector<PauseMenu::Item>() : LevelItemsOf(session_.world()));
  // Whatever is held now is let go: the game must not walk on after the menu closes.
  input_.ReleaseAll();
}

void GameWindow::Choose(PauseMenu::Item item) {
  menu_.Close();
  if (item == PauseMenu::Item::Quit)
    quit_ = true;
  else if (item != PauseMenu::Item::Resume) {
    RecordLevelItem(session_.world(), item);
    ChooseLevelItem(session_.world(), item);
  }
}

bool GameWindow::shotSized() const { return session_.options().screenshot.has_value(); }

glm::vec2 GameWindow::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(context_.window(), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void GameWindow::FollowWindowSize() {
  if (shotSized()) return;
  const glm::vec2 size = WindowSize();
  if (size.x < 1.f || size.y < 1.f) return;  // minimised: keep the last screen
  const engine::Screen screen = GameScreenFor(static_cast<int>(size.x), static_cast<int>(size.y));
  const engine::Screen current = session_.screen();
  if (screen.width != current.width || screen.height != current.height) session_.SetScreen(screen);
}

void GameWindow::Draw() {
  engine::World& world = session_.world();
  if (world.time().sceneLoadTime != sceneLoadTime_) {
    sceneLoadTime_ = world.time().sceneLoadTime;
    UploadSceneImages();
  }
  const engine::Screen screen = session_.screen();
  const auto [width, height] = Size();
  builder_.Build(world, width, height);
  if (menu_.isOpen()) menu_.AppendTo(builder_.frame(), screen, width, height);
  frameTime_.AppendTo(builder_.frame(), *renderer_, width, height);
  frameTime_.Mark(Phase::Build);
  drawnToWindow_ = DrawsToWindow({width, height});
  const bool drawn = drawnToWindow_ ? renderer_->DrawToWindow(builder_.frame(), width, height)
                                    : renderer_->Draw(builder_.frame(), width, height);
  if (!drawn) throw std::runtime_error(renderer_->error());
  frameTime_.Mark(Phase::Draw);
}

bool GameWindow::DrawsToWindow(FrameSize size) const {
  // A --screenshot is read back from the renderer's own framebuffer.
  if (shotSized()) return false;
  int w = 0, h = 0;
  context_.DrawableSize(w, h);
  return size.width == w && size.height == h;
}

GameWindow::FrameSize GameWindow::Size() const {
  // A screenshot's picture is drawn at its own size, as headless runs draw it; other frames at
  // the window's, the game's screen scaled to it (software GL pays for every pixel).
  if (shotSized()) return {session_.options().width, session_.options().height};
  int w = 0, h = 0;
  context_.DrawableSize(w, h);
  if (w > 0 && h > 0) return {w, h};
  const engine::Screen screen = session_.screen();  // minimised
  return {screen.width, screen.height};
}

void GameWindow::UploadSceneImages() {
  // The old scene's images need not stay on the GPU; every image the new one may show (its
  // hidden screens' too) goes up now, with its load, and not on the frame that first shows it.
  renderer_->ReleaseTextures();
  engine::RenderSystem::Of(session_.world()).textures().ForEachLoaded([this](const engine::Texture& texture) {
    renderer_->Upload(ImageOf(&texture));
  });
}

void GameWindow::Show() {
  if (!drawnToWindow_) {
    int w = 0, h = 0;
    context_.DrawableSize(w, h);
    renderer_->Present(w, h);
  }
  context_.SwapBuffers();
}

}  // namespace app
