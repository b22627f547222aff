#pragma once
// Registers every physics component class by name, so templates can create them.
namespace bb {

void registerPhysicsClasses();

}  // namespace bb
