#pragma once
// The host: the frame loop around an Engine, in a window or headless.
//
// Window: an SDL window (resizable, high-DPI aware, F11 toggles full screen and back to the size
// it had) with an accelerated renderer synchronised to the display, falling back to the software
// renderer; frames are paced to 60 a second when vsync does not do it. Every frame is laid out
// for the drawable size the window has when the frame begins.
// Headless: an off-screen surface with SDL's software renderer (no video driver needed), a fixed
// frame time, and exactly the same drawing code.
//
// Each frame: SDL events go to the UiSystem and the Input system when the engine has them (mouse
// positions scaled from window points to output pixels, so touches, the camera and the renderer
// all speak pixels), then engine.runFrame(dt) draws and presents. SDL_QUIT (the window closed,
// Ctrl-C) or Engine::requestQuit ends the loop; Escape and other keys are the game's business.
//
// A scenario file (scripted touches) is loaded into the ScenarioPlayer before the first frame,
// with world positions converted through the main camera; the run ends when the scenario does
// (its end event, or its settle time after the last event), or at the frame limit if that comes
// first. A headless run needs one of the two, or it would never end. A screenshot and the run
// report (engine/platform/run_report.h) are written once the loop ends, however it ended. Bad
// options or files give one clear line on stderr and a non-zero exit code, before any frame runs
// where they can be checked up front; a scenario event that fails while playing ends the run
// with its error line and a non-zero exit code.
// with world positions converted through the main camera. A screenshot is written from the last
// frame once the loop ends. Bad options or files give one clear line on stderr and a non-zero
// exit code, before any frame runs where they can be checked up front.
#include "engine/core/app_names.h"
#include "engine/core/engine.h"

#include <string>

namespace bb {

struct HostOptions {
  bool headless = false;
  int width = 1280, height = 720;  // window size in points, or the off-screen size in pixels
  int frames = -1;                 // -1: until quit
  std::string screenshotPath;      // PNG of the last frame, when set
  std::string scenarioPath;        // scripted input, when set
  std::string reportPath;          // the run report (JSON), when set
  float frameTime = 1 / 60.f;      // headless fixed frame time (seconds)
  AppNames names;                  // the program's names: window title, error lines, UI window
};

// Runs the loop; returns the process exit code (0 on success). Sets options.names as the
// program's names first (see setAppNames), unless they are all empty: names set before stay.
int runHost(Engine& engine, const HostOptions& options);

// The exit code for bad options or files.
inline constexpr int kHostErrorExit = 1;

}  // namespace bb
