#pragma once
// The bounds template values of the physics components keep to. Box2D is tuned for moving objects
// of 0.1 to 10 metres; well outside that a single body (a crate of 1e38 m and 1e38 kg) wrecks the
// solver for the whole world, so such a value is an error in the file rather than a quiet wreck.
#include "engine/core/fields.h"

#include <limits>

namespace bb {

inline constexpr FieldRange kSizeRange{1e-3, 1e3};            // m: box and capsule sides, radii
inline constexpr FieldRange kEdgeRadiusRange{0, 1e3};         // m: rounding of a box's corners
inline constexpr FieldRange kPointRange{-1e4, 1e4};           // m: collider points and offsets
inline constexpr FieldRange kMassRange{0, 1e6};               // kg
inline constexpr FieldRange kDensityRange{0, 1e6};            // kg/m²
inline constexpr FieldRange kForceRange{0, 1e9};              // N, N·m: motor and joint limits
inline constexpr FieldRange kForceMagnitudeRange{-1e9, 1e9};  // N: an effector may push either way
// Unbreakable is the default (infinity); a file may set any non-negative limit below it.
inline constexpr FieldRange kBreakRange{0, std::numeric_limits<double>::infinity()};

}  // namespace bb
