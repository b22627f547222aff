#pragma once
// The laser gun lives with the other firearms; this header is kept for what includes it by name.
#include "game/weapons/ranged_weapon.h"
