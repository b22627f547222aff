#pragma once
// How long a wounded segment bleeds, the player's choice, kept in the settings store:
//
//   UntilDestroyed  (the default) 10 health a second in every state until the segment is gone; a
//                   destroyed segment hits its neighbours for 100, so one light cut ends, after a
//                   while, with the whole body crumbling
//   UntilHurt       a wound bleeds until the segment is hurt, then the bleeding stops: bleeding
//                   alone never takes a limb off
//   Off             wounds do not bleed: blows still take their health and show their blood
//
// Stored as the word the command line takes (`--bleeding until|hurt|off`). An engine system
// (BleedingSetting::of(engine)): it reads the store once, on first use.
#include "engine/core/engine.h"

#include <optional>
#include <string_view>

namespace bb::game {

enum class BleedingMode { UntilDestroyed, UntilHurt, Off };

class BleedingSetting : public EngineSystem {
 public:
  static constexpr const char* kBleedingModeKey = "BLEEDING_MODE";

  explicit BleedingSetting(Engine& engine) : engine_(engine) {}
  static BleedingSetting& of(Engine& engine) { return engine.system<BleedingSetting>(); }

  // The chosen mode; the default when nothing (or nothing readable) is stored.
  BleedingMode mode();
  // Chooses and stores the mode.
  void setMode(BleedingMode mode);

  // "until", "hurt" or "off"; nothing for any other word.
  static std::optional<BleedingMode> parse(std::string_view word);
  static const char* wordOf(BleedingMode mode);

 private:
  Engine& engine_;
  std::optional<BleedingMode> mode_;
};

}  // namespace bb::game
