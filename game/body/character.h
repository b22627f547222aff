#pragma once
// The character a segment belongs to, as the body layer sees it. The ragdoll controller above
// implements it; segments find it among their ancestors and never need the ragdoll's own class.
#include "engine/core/component.h"

namespace bb::game {

class BodyPart;
class ClothingAttachController;

class Character : public Component {
 public:
  virtual bool alive() const = 0;
  // Losing a vital segment: the character dies (told again on every later loss).
  virtual void die() = 0;
  // Held by the player: limp until let go, then upright again when alive.
  virtual void stopBalance() = 0;
  virtual void recoverBalance() = 0;
  // The segment fell off: it (and what hangs from it) collides with the rest of the body from now on.
  virtual void collideWithCutOff(BodyPart& segment) = 0;

  // Clothing: which set of a clothing item fits (-1 none), and dressing.
  virtual int clothingIndex() const = 0;
  virtual bool dressed() const = 0;
  virtual void applyCloth(ClothingAttachController& cloth) = 0;
};

// The balance of one segment, which the segment switches off for good when it is cut or eaten.
class SegmentBalance : public Component {};

}  // namespace bb::game
