/*
 * Recycles copies of a prototype by switching their own active flag, which is also the only record
 * of which copies are free. get() prunes destroyed copies, takes the first free one or grows the
 * pool; giveBack() just clears the flag.
 */
#include "engine/core/object_pool.h"

#include <algorithm>

namespace bb {

ObjectPool::ObjectPool(Engine& engine, const SceneObject& prototype, std::size_t initialSize, SceneObject* parent)
    : engine_(engine), prototype_(&prototype), prototypeRef_(const_cast<SceneObject*>(&prototype)), parent_(parent) {
  for (std::size_t i = 0; i < initialSize; ++i) grow().setActive(false);
}

SceneObject& ObjectPool::grow() {
  SceneObject& o = engine_.instantiate(*prototype_, parent_);
  items_.push_back(&o);
  return o;
}

SceneObject& ObjectPool::get(glm::vec2 position, float rotation) {
  // Copies destroyed by the scene (erased, cut apart) drop out of the pool.
  std::erase_if(items_, [](const Ref<SceneObject>& r) { return !r || r->isDestroying(); });
  SceneObject* free = nullptr;
  for (auto& r : items_)
    if (!r->activeSelf()) {
      free = r.get();
      break;
    }
  if (!free) {
    if (!prototypeRef_) {
      // The prototype is gone; hand out the oldest copy again rather than nothing.
      free = items_.empty() ? &engine_.createObject("pooled") : items_.front().get();
    } else {
      free = &grow();
      free->setActive(false);
    }
  }
  // Switched off before the move and on after it, so activation happens at the new pose. A copy
  // reused while still active needs the off step too, since setActive(true) alone would return
  // early.
  free->setActive(false);
  free->transform().setPosition(position);
  free->transform().setRotation(rotation);
  free->setActive(true);
  return *free;
}

void ObjectPool::giveBack(SceneObject& object) {
  for (auto& r : items_)
    if (r.get() == &object) {
      object.setActive(false);
      return;
    }
}

std::size_t ObjectPool::available() const {
  return static_cast<std::size_t>(
      std::count_if(items_.begin(), items_.end(), [](const Ref<SceneObject>& r) { return r && !r->activeSelf(); }));
}

}  // namespace bb
