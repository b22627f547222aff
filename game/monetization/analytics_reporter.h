#pragma once
// The analytics reporter as the game calls it. The analytics layer fills the reports in; without
// a reporter in the scene, nothing is reported.
#include "engine/core/engine.h"

#include <string>

namespace bb::game {

class AnalyticsReporter : public Component {
  BB_COMPONENT(AnalyticsReporter)
 public:
  static inline Ref<AnalyticsReporter> Instance;
  void onCreate() override { Instance = this; }
  virtual void LevelStart(const std::string& /*level*/) {}
  virtual void LevelPassed(const std::string& /*level*/, int /*timeSpent*/) {}
  virtual void UsedByUser(const std::string& /*itemName*/) {}
};

}  // namespace bb::game
