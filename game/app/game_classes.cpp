#include "game/game_classes.h"

#include "game/app/app_keys.h"
#include "game/app/game_references.h"
#include "game/app/hide_menu_button.h"
#include "game/app/scene_controller.h"
#include "game/app/sound_player.h"
#include "game/app/timer.h"
#include "game/app/toggle_panel_controller.h"
#include "game/app/tutorial_controller.h"
#include "game/app/ui_controller.h"
#include "game/body/body_classes.h"
#include "game/creatures/creature_classes.h"
#include "game/environment/natural_controller.h"
#include "game/environment/rope_controller.h"
#include "game/interaction/button_click.h"
#include "game/interaction/camera_drag.h"
#include "game/interaction/grab_components.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/selected_item_chip.h"
#include "game/interaction/toast_message.h"
#include "game/interaction/touch_event_manager.h"
#include "game/machines/explosives.h"
#include "game/machines/face_open_side.h"
#include "game/machines/laser_controller.h"
#include "game/machines/machine_classes.h"
#include "game/monetization/analytics_reporter.h"
#include "game/monetization/coin_collection.h"
#include "game/monetization/loading.h"
#include "game/monetization/mobile_ads_controller.h"
#include "game/monetization/reward_item.h"
#include "game/properties/properties_panel_controller.h"
#include "game/ragdoll/ragdoll_classes.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/weapons/bullet.h"
#include "game/weapons/laser_gun.h"
#include "game/weapons/melee_attack.h"

namespace bb::game {

void registerGameComponentClasses() {
  ClassRegistry::global()
      .add<AppKeys>()
      .add<SettingsNotice>()
      .add<GameReferences>()
      .add<SoundPlayer>()
      .add<Timer>()
      .add<ToastMessage>()
      .add<UiController>()
      .add<ButtonClick>()
      .add<UiSelectedButton>()
      .add<HideMenuButton>()
      .add<TogglePanelController>()
      .add<SceneController>()
      .add<TutorialController>()
      .add<TouchEventManager>()
      .add<ItemBarController>()
      .add<ItemCategories>()
      .add<ItemSelection>()
      .add<SelectedItemChip>()
      .add<InteractorController>()
      .add<CameraDrag>()
      .add<GrabbableFixPhysics>()
      .add<DraggablePin>()
      .add<IgnoreChildCollision>()
      .add<PropertiesPanelController>()
      .add<NaturalController>()
      .add<RopeController>()
      .add<AnalyticsReporter>()
      .add<Loading>()
      .add<MobileAdsController>()
      .add<RewardPanel>()
      .add<CoinCollection>()
      // Damage sources whose own work comes later; their hits already have their kinds.
      .add<MeleeAttack>()
      .add<Sword>()
      .add<StableWood>()
      .add<Axe>()
      .add<ChainSaw>()
      .add<Bullet>()
      .add<ParticleBullet>()
      .add<LaserGun>()
      .add<LaserController>()
      .add<Explosives>()
      .add<FaceOpenSide>();
  registerBodyClasses();
  registerRagdollClasses();
  registerMachineClasses();
  registerCreatureClasses();
}

}  // namespace bb::game
