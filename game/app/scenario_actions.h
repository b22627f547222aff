#pragma once
// What a scenario's spawns and button presses mean in the sandbox (engine/input/SCENARIO.md).
// An item is chosen through its item-bar button's own click handler, as a tap on it would; a
// button is found by its label or id (its object's name) among the buttons drawn in the last
// frame, and tapped at its centre by the scenario player. Made once per engine; it installs
// itself in the engine's ScenarioPlayer.
#include "engine/input/scenario_player.h"

namespace bb::game {

class GameScenarioActions : public EngineSystem, public ScenarioActions {
 public:
  explicit GameScenarioActions(Engine& engine);

  std::string checkItem(const std::string& item) override;
  std::string checkButton(const std::string& button) override;
  std::string selectItem(const std::string& item) override;
  Target buttonTarget(const std::string& button) override;

 private:
  Engine& engine_;
};

}  // namespace bb::game
