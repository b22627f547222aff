#include "engine/platform/host/host.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scenario_player.h"
#include "engine/platform/run_report.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace bb {
namespace {

constexpr int kMaxSide = 16384;
constexpr double kTargetFrameSeconds = 1.0 / 60.0;

int fail(const std::string& message) {
  const std::string name = appNames().name;
  std::fprintf(stderr, "%s: %s\n", name.empty() ? "error" : name.c_str(), message.c_str());
  return kHostErrorExit;
}

// A file the run writes at its end: refused up front when it plainly cannot be written, rather
// than after minutes of play.
std::optional<std::string> checkOutputFile(const std::string& what, const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  std::error_code ec;
  if (fs::is_directory(p, ec)) return "cannot write " + what + " " + path + ": it is a folder";
  const fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (!fs::is_directory(dir, ec))
    return "cannot write " + what + " " + path + ": the folder " + dir.string() + " does not exist";
  return std::nullopt;
}

// What can be checked before anything opens.
std::optional<std::string> checkOptions(const HostOptions& o) {
  if (o.width < 1 || o.height < 1 || o.width > kMaxSide || o.height > kMaxSide)
    return "the screen size " + std::to_string(o.width) + " x " + std::to_string(o.height) + " is outside 1.." +
           std::to_string(kMaxSide);
  if (o.frames < -1) return "--frames must be -1 (until quit) or a count of frames, not " + std::to_string(o.frames);
  if (o.headless && !(o.frameTime > 0 && o.frameTime <= 1 && std::isfinite(o.frameTime)))
    return "the headless frame time must be above 0 and at most 1 second";
  if (o.headless && o.frames < 0 && o.scenarioPath.empty())
    return "a headless run never ends by itself: it needs --frames N or a --scenario FILE";
  if (!o.screenshotPath.empty()) {
    if (o.frames == 0) return "--screenshot needs at least one frame to be drawn (--frames 0 draws none)";
    if (auto problem = checkOutputFile("the screenshot", o.screenshotPath)) return problem;
  }
  if (!o.reportPath.empty())
    if (auto problem = checkOutputFile("the report", o.reportPath)) return problem;
  return std::nullopt;
}

// Where the frames go: a window or an off-screen surface, behind one interface.
class Output {
 public:
  virtual ~Output() = default;
  virtual SDL_Renderer* sdl() const = 0;
  virtual void pixelSize(int& w, int& h) const = 0;
  // Window points to output pixels (1 without high DPI).
  virtual glm::vec2 pointScale() const { return {1, 1}; }
  virtual bool vsync() const { return false; }
  virtual void toggleFullscreen() {}
};

class OffscreenOutput : public Output {
 public:
  OffscreenTarget target;
  SDL_Renderer* sdl() const override { return target.sdl(); }
  void pixelSize(int& w, int& h) const override {
    w = target.width();
    h = target.height();
  }
};

class WindowOutput : public Output {
 public:
  ~WindowOutput() override {
    if (renderer_) {
      Texture::releaseAll(renderer_);
      SDL_DestroyRenderer(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
  }

  bool open(const HostOptions& o, std::string& error) {
    window_ = SDL_CreateWindow(o.names.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = std::string("cannot open a window (is there a display? --headless needs none): ") + SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
      log::warn("no accelerated renderer ({}); drawing in software", SDL_GetError());
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
      error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
      return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
      log::info("renderer: {}{}", info.name, vsync_ ? " with vsync" : "");
    }
    return true;
  }

  SDL_Renderer* sdl() const override { return renderer_; }
  void pixelSize(int& w, int& h) const override {
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  }
  glm::vec2 pointScale() const override {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    pixelSize(pw, ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return {1, 1};
    return {static_cast<float>(pw) / ww, static_cast<float>(ph) / wh};
  }
  bool vsync() const override { return vsync_; }
  void toggleFullscreen() override {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
      SDL_Rect screen{};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) {
        log::warn("cannot go full screen: {}", SDL_GetError());
        return;
      }
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      // Full screen is a request to the window manager; without one (or with one that ignores
      // it) the window would keep its size while SDL reports the screen's, and the frame would
      // be laid out for a screen it does not cover. So the window first covers the display
      // itself, borderless, then asks to be full screen on top of that.
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log::warn("full screen refused ({}); the window covers the screen instead", SDL_GetError());
      return;
    }
    if (SDL_SetWindowFullscreen(window_, 0) != 0) log::warn("cannot leave full screen: {}", SDL_GetError());
    // Back as it was before full screen, which the window manager (if any) may not do.
    SDL_SetWindowBordered(window_, SDL_TRUE);
    if (windowed_.w > 0 && windowed_.h > 0) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  SDL_Rect windowed_{0, 0, 0, 0};  // the window before it went full screen
};

// Mouse positions arrive in window points; the rest of the engine works in output pixels.
SDL_Event toPixels(SDL_Event e, glm::vec2 s) {
  if (s == glm::vec2(1, 1)) return e;
  auto sx = [&](Sint32 v) { return static_cast<Sint32>(std::lround(v * s.x)); };
  auto sy = [&](Sint32 v) { return static_cast<Sint32>(std::lround(v * s.y)); };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      e.motion.x = sx(e.motion.x);
      e.motion.y = sy(e.motion.y);
      e.motion.xrel = sx(e.motion.xrel);
      e.motion.yrel = sy(e.motion.yrel);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.button.x = sx(e.button.x);
      e.button.y = sy(e.button.y);
      break;
    case SDL_MOUSEWHEEL:
      e.wheel.mouseX = sx(e.wheel.mouseX);
      e.wheel.mouseY = sy(e.wheel.mouseY);
      break;
    default:
      break;
  }
  return e;
}

// SDL subsystems taken for the run and given back after it (other users keep theirs).
struct SdlSubsystems {
  Uint32 flags = 0;
  bool init(Uint32 f) {
    if (SDL_InitSubSystem(f) != 0) return false;
    flags = f;
    return true;
  }
  ~SdlSubsystems() {
    if (flags) SDL_QuitSubSystem(flags);
  }
};

}  // namespace

int runHost(Engine& engine, const HostOptions& o) {
  if (!o.names.empty()) setAppNames(o.names);
  if (auto problem = checkOptions(o)) return fail(*problem);

  if (!o.scenarioPath.empty()) {
    ScenarioPlayer& player = engine.system<ScenarioPlayer>();
    try {
      player.load(o.scenarioPath);
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  }
  // Made before the first frame, so that the report's log counts cover the whole run.
  RunReport* report = o.reportPath.empty() ? engine.findSystem<RunReport>() : &engine.system<RunReport>();
  ScenarioPlayer* player = engine.findSystem<ScenarioPlayer>();
  if (player) {
    player->setWorldToScreen([&engine](glm::vec2 world) -> std::optional<glm::vec2> {
      Camera* cam = Camera::main(engine);
      if (!cam) return std::nullopt;
      return cam->worldToScreenPoint(world);
    });
  }

  // Nearest sampling everywhere: pixel art stays sharp at any scale.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SdlSubsystems sdlSystems;
  std::unique_ptr<Output> output;
  if (o.headless) {
    // Events only (SDL_QUIT on Ctrl-C); no video driver is involved.
    if (!sdlSystems.init(SDL_INIT_EVENTS)) log::warn("no SDL events headless: {}", SDL_GetError());
    auto off = std::make_unique<OffscreenOutput>();
    if (!off->target.open(o.width, o.height)) return fail(off->target.error());
    output = std::move(off);
  } else {
    if (!sdlSystems.init(SDL_INIT_VIDEO | SDL_INIT_EVENTS))
      return fail(std::string("cannot start SDL video (is there a display? --headless needs none): ") + SDL_GetError());
    auto win = std::make_unique<WindowOutput>();
    std::string error;
    if (!win->open(o, error)) return fail(error);
    output = std::move(win);
  }

  Renderer& renderer = engine.system<Renderer>();
  int pw = 0, ph = 0;
  output->pixelSize(pw, ph);
  renderer.attach(output->sdl(), pw, ph);
  renderer.setPresent(!o.headless);
  // A window's frame can only be read before it is presented, and the game may quit at any frame:
  // with a screenshot asked for, every frame is copied (a cost only screenshot runs pay).
  renderer.setKeepLastFrame(!o.headless && !o.screenshotPath.empty());
  if (Input* input = engine.findSystem<Input>()) input->setScreenSize(pw, ph);
  if (AudioSystem* audio = engine.findSystem<AudioSystem>(); audio && !audio->isOpen()) audio->openDevice(o.headless);

  auto resized = [&] {
    output->pixelSize(pw, ph);
    renderer.resize(pw, ph);
    if (Input* input = engine.findSystem<Input>()) input->setScreenSize(pw, ph);
  };

  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  bool quit = false;
  for (long long frame = 0; !quit && (o.frames < 0 || frame < o.frames); ++frame) {
    SDL_Event e;
    while (sdlSystems.flags && SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        quit = true;
        continue;
      }
      // Resized at once, so the mouse events after it are flipped with the new height.
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
      bool uiTookIt = false;
      if (UiSystem* ui = engine.findSystem<UiSystem>()) uiTookIt = ui->handleEvent(e);
      if (Input* input = engine.findSystem<Input>()) input->handleEvent(toPixels(e, output->pointScale()));
      if (!uiTookIt && e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11)
        output->toggleFullscreen();
    }
    if (quit) break;
    // The frame is laid out for what the window can show now. The size event says when that
    // changed, but one lost on the way (a filtered or overflowing queue) would leave the layout
    // behind for good; asking each frame costs nothing.
    {
      int w = 0, h = 0;
      output->pixelSize(w, h);
      if (w != pw || h != ph) resized();
    }

    float dt = o.frameTime;
    if (!o.headless) {
      const Uint64 now = SDL_GetPerformanceCounter();
      dt = static_cast<float>(std::clamp((now - last) / freq, 0.0, 0.25));
      last = now;
    }
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    engine.runFrame(dt);
    if (report) report->recordFrame((SDL_GetPerformanceCounter() - frameStart) / freq * 1000.0);
    if (engine.quitRequested()) break;
    if (player && player->ended()) break;

    if (!o.headless) {
      // Vsync normally holds the pace; without it (software, some drivers) sleep the rest of 1/60 s.
      const double spent = (SDL_GetPerformanceCounter() - last) / freq;
      if (spent < kTargetFrameSeconds - 0.001) SDL_Delay(static_cast<Uint32>((kTargetFrameSeconds - spent) * 1000));
    }
  }

  // The player has logged the line that names the file and the entry.
  int rc = player && !player->failure().empty() ? kHostErrorExit : 0;
  if (!o.reportPath.empty()) {
    std::string error;
    if (report->write(o.reportPath, &error))
      log::info("report written to {}", o.reportPath);
    else
      rc = fail(error);
  }
  if (!o.screenshotPath.empty()) {
    std::string error;
    if (renderer.savePng(o.screenshotPath, &error)) {
      log::info("screenshot written to {}", o.screenshotPath);
    } else {
      rc = fail(error);
    }
  }
  // The SDL renderer goes with the output; nothing may keep drawing on it.
  renderer.setKeepLastFrame(false);
  renderer.detach();
  output.reset();
  return rc;
}

}  // namespace bb
