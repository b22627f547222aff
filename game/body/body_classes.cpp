/*
 * Adds the damage, surface and clothing components to the global class registry, so that templates
 * can name them; each class's header is included because add needs the full type.
 */
#include "game/body/body_classes.h"

#include "engine/core/component.h"
#include "game/body/bitmap_mask.h"
#include "game/body/blood_effect_pooling.h"
#include "game/body/body_part.h"
#include "game/body/body_texture.h"
#include "game/body/body_texture_handle.h"
#include "game/body/change_color_by_collision.h"
#include "game/body/clothing_attach_controller.h"
#include "game/body/collision_sound_active.h"
#include "game/body/explosion_body.h"
#include "game/body/material_base.h"
#include "game/body/object_body_base.h"
#include "game/body/wall_damage_behavior.h"

namespace bb::game {

// Must run before a template naming one of these classes is loaded. A new component of this folder
// that templates should name needs its own add line here.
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
      .add<BloodEffectPooling>()
      .add<ClothingAttachController>()
      .add<ClothesTriggerPart>()
      // Wound and surface painting.
      .add<BodyTextureHandle>()
      .add<BodyTexture>();
}

}  // namespace bb::game
