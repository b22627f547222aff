#pragma once
// The advertising controller as the rest of the game sees it: button presses give the
// interstitial a chance to show, and the first spawn starts its pacing clock. The advertising
// layer fills these in; without a controller in the scene, both are skipped.
#include "engine/core/engine.h"

namespace bb::game {

class InterstitialController {
 public:
  virtual ~InterstitialController() = default;
  bool trackingInterShow = false;
  virtual void tryShowAd() {}
};

class MobileAdsController : public ServiceOf<MobileAdsController> {
  BB_COMPONENT(MobileAdsController)
 public:
  InterstitialController interstitial;
};

}  // namespace bb::game
