#pragma once
// Desktop keys that belong to the game rather than the window: Escape closes the back dialog when
// it is open and quits otherwise. Text fields keep their keys.
#include "engine/core/engine.h"

namespace bb::game {

class AppKeys : public Component {
  BB_COMPONENT(AppKeys)
 public:
  void update() override;
};

// Tells the player once, by a toast, that the settings file could not be read and was kept aside.
class SettingsNotice : public Component {
  BB_COMPONENT(SettingsNotice)
 public:
  static constexpr const char* kMessage = "Settings could not be read: defaults restored";
  void onStart() override;
};

}  // namespace bb::game
