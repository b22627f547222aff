#pragma once
// A pool of copies of one prototype (a template or a live object): get() hands out an inactive
// copy activated at a position and rotation, giveBack() deactivates it for the next get(). Pooled
// effects (blood bursts, coins) use it so that a busy scene does not spawn and destroy each frame.
#include "engine/core/engine.h"

#include <vector>

namespace bb {

class ObjectPool {
 public:
  ObjectPool(Engine& engine, const SceneObject& prototype, std::size_t initialSize = 0, SceneObject* parent = nullptr);

  // An inactive pooled copy (or a new one when none is free), activated at the pose.
  SceneObject& get(glm::vec2 position, float rotation);
  // Takes a copy back; an object that is not this pool's, or is already back, is ignored.
  void giveBack(SceneObject& object);

  std::size_t size() const { return items_.size(); }
  std::size_t available() const;

 private:
  SceneObject& grow();

  Engine& engine_;
  const SceneObject* prototype_;
  Ref<SceneObject> prototypeRef_;
  SceneObject* parent_;
  std::vector<Ref<SceneObject>> items_;
};

}  // namespace bb
