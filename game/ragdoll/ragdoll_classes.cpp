#include "game/ragdoll/ragdoll_classes.h"

#include "engine/core/component.h"
#include "game/body/blood_effect_pooling.h"
#include "game/body/body_part.h"
#include "game/body/clothing_attach_controller.h"
#include "game/machines/explosives.h"
#include "game/machines/laser_controller.h"
#include "game/monetization/coin_collection.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/weapons/bullet.h"
#include "game/weapons/laser_gun.h"

namespace bb::game {

void registerRagdollClasses() {
  ClassRegistry::global()
      .add<RagdollController>()
      .add<Balance>()
      .add<BodyPart>()
      .add<BloodEffectPooling>()
      .add<ClothingAttachController>()
      .add<ClothesTriggerPart>()
      .add<CoinCollection>()
      // Damage sources whose own work comes later; body parts already tell them apart.
      .add<Bullet>()
      .add<ParticleBullet>()
      .add<LaserGun>()
      .add<LaserController>()
      .add<Explosives>();
}

}  // namespace bb::game
