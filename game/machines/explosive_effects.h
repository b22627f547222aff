#pragma once
// What a burst leaves behind to do its harm: the fire of a Molotov, the acid of an acid grenade.
// While it exists, every `interval` seconds it hands each body part within `radius` a fire (or
// acid) hit, so a ragdoll that walks into the puddle late still burns.
#include "engine/core/engine.h"

namespace bb::game {

class BlastAffliction : public Component {
  BB_COMPONENT(BlastAffliction)
 public:
  bool acid = false;      // acid hits; fire otherwise
  float radius = 1.5f;    // world units around the object
  float interval = 0.5f;  // seconds between passes; the first comes at once

  static void declare(Fields& f);
  void onStart() override;

 private:
  Routine passes();
};

}  // namespace bb::game
