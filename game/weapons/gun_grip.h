#pragma once
// What a player-held gun asks of the hand that holds it. The touch manager, the interactor and
// the item bar live above the weapons; the interaction layer fills this in and forwards the
// finger events, so a gun never reaches up for them. Without one (a test scene with no hand) a
// gun is never held and fires only by tap or by a character's hand.
#include "engine/core/engine.h"

#include <glm/vec2.hpp>

namespace bb {
class Rigidbody2D;
}

namespace bb::game {

class GunGrip : public ServiceOf<GunGrip> {
 public:
  // The two fingers in world space, as the touch manager reports them this frame (after the first
  // finger lifts, the remaining one is reported as the first).
  virtual glm::vec2 firstPointWorld() const = 0;
  virtual glm::vec2 secondPointWorld() const = 0;
  virtual glm::vec2 screenToWorld(glm::vec2 screen) const = 0;
  // Whether the hand holds exactly this body.
  virtual bool isHolding(const Rigidbody2D& body) const = 0;
  // Keeps the body held when its finger lifts (a gun that fires), and lets it go again.
  virtual void keepHold(Rigidbody2D& body) = 0;
  virtual void unhold(Rigidbody2D& body) = 0;
  // A gun that starts firing deselects the item chosen for spawning.
  virtual void clearSelectedItem() = 0;
};

inline GunGrip* gunGrip(Engine& e) { return e.findService<GunGrip>(); }

}  // namespace bb::game
