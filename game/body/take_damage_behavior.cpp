#include "game/body/take_damage_behavior.h"

namespace bb::game {

void TakeDamageBehavior::declare(Fields& f) {
  f.field("impulseDamage", &TakeDamageBehavior::impulseDamage).field("damage", &TakeDamageBehavior::damage);
}

const std::any* damageArg(const DamageArgs& args, std::size_t i) { return i < args.size() ? &args[i] : nullptr; }

bool readArg(const DamageArgs& args, std::size_t i, glm::vec2& out) {
  const std::any* a = damageArg(args, i);
  if (!a) return false;
  if (auto* v = std::any_cast<glm::vec2>(a)) {
    out = *v;
    return true;
  }
  if (auto* v = std::any_cast<glm::vec3>(a)) {
    out = glm::vec2(*v);
    return true;
  }
  return false;
}

bool readArg(const DamageArgs& args, std::size_t i, glm::vec3& out) {
  const std::any* a = damageArg(args, i);
  if (!a) return false;
  if (auto* v = std::any_cast<glm::vec3>(a)) {
    out = *v;
    return true;
  }
  if (auto* v = std::any_cast<glm::vec2>(a)) {
    out = glm::vec3(*v, 0);
    return true;
  }
  return false;
}

bool readArg(const DamageArgs& args, std::size_t i, float& out) {
  const std::any* a = damageArg(args, i);
  if (!a) return false;
  if (auto* v = std::any_cast<int>(a)) {
    out = static_cast<float>(*v);
    return true;
  }
  if (auto* v = std::any_cast<float>(a)) {
    out = *v;
    return true;
  }
  if (auto* v = std::any_cast<double>(a)) {
    out = static_cast<float>(*v);
    return true;
  }
  return false;
}

}  // namespace bb::game
