/*
 * Fills the global ClassRegistry with component classes of the game from one call,
 * registerGameComponentClasses. Classes named in the function are added straight from their
 * headers, which is why so many headers are included: add<T>() takes the class itself, so its
 * declaration must be visible here. Larger families such as body parts, ragdolls, weapons and
 * machines go through a register function of their own, so a new class in such a family is
 * normally added there and not in the chain below.
 */
#include "game/game_classes.h"
#include "game/app/edit_mode_pause.h"

#include "game/app/app_keys.h"
#include "game/app/game_references.h"
#include "game/app/hide_menu_button.h"
#include "game/app/rope_tool.h"
#include "game/app/scene_controller.h"
#include "game/app/sound_player.h"
#include "game/app/timer.h"
#include "game/app/toggle_panel_controller.h"
#include "game/app/tutorial_controller.h"
#include "game/app/ui_controller.h"
#include "game/body/body_classes.h"
#include "game/creatures/creature_classes.h"
#include "game/environment/natural_controller.h"
#include "game/environment/rope.h"
#include "game/environment/rope_bridge.h"
#include "game/environment/rope_controller.h"
#include "game/interaction/button_click.h"
#include "game/interaction/camera_drag.h"
#include "game/interaction/firearm_grip.h"
#include "game/interaction/grab_components.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/melee_grip_classes.h"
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
#include "game/properties/properties_classes.h"
#include "game/ragdoll/ragdoll_classes.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/weapons/melee_attack.h"
#include "game/weapons/melee_classes.h"
#include "game/weapons/weapon_classes.h"

namespace bb::game {

void registerGameComponentClasses() {
  // Each add returns something that takes the next one, so the list is a single expression; a new
  // entry goes before the semicolon after RopeSelector.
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
      .add<NaturalController>()
      .add<RopeController>()
      .add<AnalyticsReporter>()
      .add<Loading>()
      .add<MobileAdsController>()
      .add<RewardPanel>()
      .add<CoinCollection>()
      // Damage sources whose own work comes later; their hits already have their kinds.

      .add<LaserController>()
      .add<FaceOpenSide>()
      .add<EditModePause>()
      .add<Rope>()
      .add<WiredRope>()
      .add<SteelRope>()
      .add<SpringRope>()
      .add<RopeConnectJoint>()
      .add<Weight>()
      .add<RopeBridge>()
      .add<RopeTool>()
      .add<RopeSelector>();
  // From here on the families add their own classes. NaturalController is already in the chain
  // above, but the buttons and the hand that drive it are not: registerPowerClasses in
  // power_hud.cpp adds those, and this function does not call it directly.
  registerBodyClasses();
  registerRagdollClasses();
  registerWeaponClasses();
  registerExplosiveClasses();
  // FirearmGrip gets an add of its own; the melee grips come from registerMeleeGripClasses.
  ClassRegistry::global().add<FirearmGrip>();
  registerMeleeClasses();
  registerMeleeGripClasses();
  registerPropertiesClasses();
  registerMachineClasses();
  registerCreatureClasses();
}

}  // namespace bb::game
