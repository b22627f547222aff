#pragma once
// A clothing item: a whole outfit. When one of its colliders touches an unhurt segment of a
// character that is not dressed yet, it dresses that character's unhurt segments with its
// clothing set for that character and leaves the scene; touching a hurt segment does nothing, and
// a character already dressed no longer collides with it, so it falls past them and stays in the
// scene as a loose object.
#include "engine/core/engine.h"
#include "game/body/cloth_sprite_data.h"

#include <vector>

namespace bb::game {

class Character;

class ClothingAttachController : public Component {
  BB_COMPONENT(ClothingAttachController)
 public:
  std::vector<ClothSpriteData> spriteSets;  // one set per character, by its characterIndex
  bool used = false;                        // it has dressed someone
  bool flipUpperLeg = false;                // mirror the right upper leg's dressed sprite
  TemplateRef headAttach;                   // a head piece hung from the head; optional

  static void declare(Fields& f);

  // Dresses the character (once, and only one not dressed yet, that the item has a set for), then
  // removes the item.
  void apply(Character* targetController);
  // From now on the item and that character pass through each other.
  void passThrough(Character& character);
};

// On a collider of a clothing item: hands the characters it touches to the item.
class ClothesTriggerPart : public Component {
  BB_COMPONENT(ClothesTriggerPart)
 public:
  Ref<ClothingAttachController> controller;

  static void declare(Fields& f) { f.field("controller", &ClothesTriggerPart::controller); }

  void onCollisionEnter(const Collision& c) override;
  void onTriggerEnter(Collider& other) override;

 private:
  void touched(SceneObject* other);
};

}  // namespace bb::game
