#pragma once
// Playing in a window: SDL events to the game (or to the pause menu), the world stepped at
// the real frame time, the frame drawn at the game's screen size and scaled to the window.
//
// Keys: Esc pauses (menu: Up/Down or W/S, Enter or Space), F11 full screen, F3 frame time.
// SDL itself and the sound are the run's (SdlLifetime, WindowSound).
#include <SDL.h>

#include <chrono>
#include <memory>

#include "app/frame_builder.hpp"
#include "app/frame_time_readout.hpp"
#include "app/pause_menu.hpp"
#include "app/window_input.hpp"
#include "app/window_module.hpp"
#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/renderer.hpp"

namespace app {

class Session;

class GameWindow final : public PlayWindow {
 public:
  // Opens the window (--width x --height when given, else portrait 540 x 960). `demo`: the
  // menu offers Resume and Quit only. Throws std::runtime_error when the window or GL cannot
  // start.
  GameWindow(Session& session, bool demo);
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // One frame: events, the world (unless paused), drawing, the --screenshot when due.
  // False once the player quit (Esc menu, close button).
  bool Frame() override;
  // Writes the --screenshot of the frame last drawn, if it was not taken yet (a run that
  // ends before its time).
  void FinishScreenshot() override;

 private:
  float NextDelta();
  void HandleEvents();
  // The window's own keys and buttons (Esc, F11, F3, the gamepad's Start); false for others.
  bool HandleWindowControl(const SDL_Event& event);
  void HandleMenuEvent(const SDL_Event& event);
  void Choose(PauseMenu::Item item);
  void Pause();
  void FollowWindowSize();
  // Readies the renderer for the frames to come, so that the first costs what later ones do.
  void WarmUp();
  void UploadSceneImages();
  struct FrameSize {
    int width, height;
  };
  // The size frames are drawn at.
  FrameSize Size() const;
  // Frames at the window's own size are drawn straight into it; others are scaled onto it.
  bool DrawsToWindow(FrameSize size) const;
  void Draw();
  void Show();
  glm::vec2 WindowSize() const;
  // A --screenshot run keeps the picture and the game's screen of its --width and --height,
  // whatever the window's size, so that it shows what a headless run shows.
  bool shotSized() const;

  Session& session_;
  engine::gl::GlContext context_;
  std::unique_ptr<engine::gl::Renderer> renderer_;  // after the context: destroyed first
  FrameBuilder builder_;
  FrameTimeReadout frameTime_;
  WindowInput input_;
  PauseMenu menu_;
  bool demo_;
  bool quit_ = false;
  bool vsync_ = false;
  bool drawnToWindow_ = false;  // the last frame: else it waits in the renderer's framebuffer
  double sceneLoadTime_ = -1;
  std::chrono::steady_clock::time_point frameStart_;
};

}  // namespace app
