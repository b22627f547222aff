#include "game/body/body_classes.h"

#include "engine/core/component.h"

namespace bb::game {

void registerBodyClasses() {}

}  // namespace bb::game
