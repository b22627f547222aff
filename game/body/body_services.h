#pragma once
// What the body layer asks of the game around it. The body owns these interfaces and the app
// fills them in, so segments and object bodies never reach up into the app or the shop:
//   BodyServices  the shared effect templates segments wear, the coin a hit earns, the water
//   SoundSink     the one-shot sounds of hits, breaks and the interface's buttons
#include "engine/core/engine.h"

#include <glm/vec2.hpp>

#include <string>

namespace bb::game {

class BodyServices : public ServiceOf<BodyServices> {
 public:
  TemplateRef metalHitPrefab;          // sparks where a blade strikes steel
  TemplateRef fireParticlePrefab;      // flames a burning segment wears
  TemplateRef acidBodyParticlePrefab;  // fumes of a segment eaten by acid
  TemplateRef iceBodyParticlePrefab;   // frost of a frozen segment

  static void declare(Fields& f);

  // A coin for a hit at the world point; nothing unless the game pays coins.
  virtual void earnCoin(glm::vec2 at, int amount);
  // Whether the point is under the environment's water; none here.
  virtual bool isInsideWater(const Transform& t) const;
};

class SoundSink : public ServiceOf<SoundSink, ServiceLifetime::Run> {
 public:
  virtual void playFxSound(const std::string& clip) = 0;
  // At most one body-hit sound in a short spacing, however many segments are hit.
  virtual void playBodyHit(const std::string& clip) = 0;
  // The interface's own sounds: a button press, an item dropped into the map.
  virtual void playButtonClick() = 0;
  virtual void playSpawnedSound() = 0;
};

// The scene's sink, when it has one (never searches).
inline SoundSink* soundSink(Engine& e) { return e.findService<SoundSink>(); }
inline BodyServices* bodyServices(Engine& e) { return e.findService<BodyServices>(); }

}  // namespace bb::game
