#pragma once
// The analytics reporter as the game calls it. The analytics layer fills the reports in; without
// a reporter in the scene, nothing is reported.
#include "engine/core/engine.h"

#include <string>

namespace bb::game {

class AnalyticsReporter : public ServiceOf<AnalyticsReporter> {
  BB_COMPONENT(AnalyticsReporter)
 public:
  virtual void levelStart(const std::string& /*level*/) {}
  virtual void levelPassed(const std::string& /*level*/, int /*timeSpent*/) {}
  virtual void usedByUser(const std::string& /*itemName*/) {}
};

}  // namespace bb::game
