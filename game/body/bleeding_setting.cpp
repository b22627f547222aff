/*
 * Turns a bleeding mode into its stored word and back through one table, and keeps the mode in
 * memory after the first read, so the settings store is read at most once.
 */
#include "game/body/bleeding_setting.h"

#include "game/body/player_prefs.h"

namespace bb::game {

namespace {
struct Word {
  BleedingMode mode;
  const char* word;
};
constexpr Word kWords[] = {
    {BleedingMode::UntilDestroyed, "until"},
    {BleedingMode::UntilHurt, "hurt"},
    {BleedingMode::Off, "off"},
};
}  // namespace

std::optional<BleedingMode> BleedingSetting::parse(std::string_view word) {
  for (const Word& w : kWords)
    if (word == w.word) return w.mode;
  return std::nullopt;
}

const char* BleedingSetting::wordOf(BleedingMode mode) {
  for (const Word& w : kWords)
    if (w.mode == mode) return w.word;
  return kWords[0].word;
}

BleedingMode BleedingSetting::mode() {
  if (!mode_) {
    std::string stored = PlayerPrefs::of(engine_).getString(kBleedingModeKey, wordOf(BleedingMode::UntilDestroyed));
    // An unknown stored word becomes the default here. The result is cached, so a later change
    // made directly in the store goes unseen.
    mode_ = parse(stored).value_or(BleedingMode::UntilDestroyed);
  }
  return *mode_;
}

void BleedingSetting::setMode(BleedingMode mode) {
  mode_ = mode;
  PlayerPrefs::of(engine_).setString(kBleedingModeKey, wordOf(mode));
}

}  // namespace bb::game
