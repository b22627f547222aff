#include "game/body/body_classes.h"

#include "engine/core/component.h"
#include "game/body/bitmap_mask.h"
#include "game/body/body_part.h"
#include "game/body/body_texture.h"
#include "game/body/body_texture_handle.h"
#include "game/body/change_color_by_collision.h"
#include "game/body/collision_sound_active.h"
#include "game/body/explosion_body.h"
#include "game/body/material_base.h"
#include "game/body/object_body_base.h"
#include "game/body/wall_damage_behavior.h"
#include "game/ragdoll/ragdoll_classes.h"
#include "game/weapons/melee_attack.h"

namespace bb::game {

void registerBodyClasses() {
  ClassRegistry::global()
      .add<BodyPart>()
      .add<MaterialBase>()
      .add<Brick>()
      .add<BrittleBody>()
      .add<AxeBody>()
      .add<WoodBody>()
      .add<IceSwordBody>()
      .add<MeleeAttackBody>()
      .add<ExplosionBody>()
      .add<WallDamageBehavior>()
      .add<CollisionSoundActive>()
      .add<ChangeColorByCollision>()
      .add<BitmapMask>()
      // The melee kinds that breakable weapon bodies hand on to their pieces; the weapons work
      // takes these over.
      .add<MeleeAttack>()
      .add<Sword>()
      .add<StableWood>()
      .add<Axe>()
      .add<ChainSaw>();

  // Characters, body-part states, blood and clothing.
  registerRagdollClasses();

  // Wound and surface painting.
  ClassRegistry::global().add<BodyTextureHandle>().add<BodyTexture>();
}

}  // namespace bb::game
