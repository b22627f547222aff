/*
 * Stores a pose relative to the parent and composes world values by recursing up the parent links
 * on each read; world setters run the same arithmetic backwards and store local values. Pose
 * writes and reparenting end in a fresh stamp from a counter shared by all transforms, so a reader
 * can compare stamps instead of poses. The links run both ways, parent pointer and child list, and
 * have to be changed together.
 */
#include "engine/core/transform.h"

#include "engine/core/math.h"
#include "engine/core/scene_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace bb {

namespace {
// Every change to any transform takes the next stamp: "nothing above me changed since" is then a
// walk up the parents comparing numbers, without composing a single pose.
std::atomic<uint64_t> gChanges{0};
}  // namespace

void Transform::changed() {
  ++version_;
  changeStamp_ = gChanges.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint64_t Transform::latestChange() { return gChanges.load(std::memory_order_relaxed); }

// Changing a parent does not stamp its children, so the whole chain is walked. With stamp 7 taken
// earlier, the next change anywhere takes 8, and the test fails only if that transform is on this
// chain.
bool Transform::unchangedSince(uint64_t stamp) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t->changeStamp_ > stamp) return false;
  return true;
}

void Transform::setLocalPosition(glm::vec3 p) {
  localPosition_ = p;
  changed();
}

void Transform::setLocalRotation(float degrees) {
  localRotation_ = degrees;
  changed();
}

void Transform::setLocalScale(glm::vec3 s) {
  localScale_ = s;
  changed();
}

// Scale is applied before the parent's rotation, and z is never rotated. With an unrotated parent
// at x 10 and scale 2, local x 3 gives 16.
glm::vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  glm::vec3 pp = parent_->position();
  glm::vec3 ps = parent_->lossyScale();
  glm::vec2 scaled(localPosition_.x * ps.x, localPosition_.y * ps.y);
  glm::vec2 w = glm::vec2(pp) + rotated(scaled, parent_->rotation());
  return {w.x, w.y, pp.z + localPosition_.z * ps.z};
}

float Transform::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }

// A plain product per axis that ignores rotation, so a turned child of an unevenly scaled parent
// is not skewed.
glm::vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  return parent_->lossyScale() * localScale_;
}

void Transform::setPosition(glm::vec3 p) {
  if (!parent_) {
    setLocalPosition(p);
    return;
  }
  glm::vec2 l = parent_->inverseTransformPoint(glm::vec2(p));
  glm::vec3 pp = parent_->position();
  float sz = parent_->lossyScale().z;
  // A parent flattened to zero depth cannot be divided out, so local z becomes 0.
  setLocalPosition(glm::vec3(l, sz != 0 ? (p.z - pp.z) / sz : 0.0f));
}

void Transform::setRotation(float degrees) { setLocalRotation(parent_ ? degrees - parent_->rotation() : degrees); }

// What setPosition(p) and then setRotation(degrees) do, with the same arithmetic, but composing
// the parent's pose once and counting one change: physics writes every awake body back this way
// at each step, and takes the composed pose from here rather than composing it again.
Transform::WorldPose2 Transform::setPositionAndRotation(glm::vec2 p, float degrees) {
  if (!parent_) {
    localPosition_ = {p.x, p.y, localPosition_.z};
    localRotation_ = degrees;
    changed();
    return {p, degrees};
  }
  const glm::vec3 pp = parent_->position(), ps = parent_->lossyScale();
  const float pr = parent_->rotation();
  const glm::vec2 d = rotated(p - glm::vec2(pp), -pr);
  const float z = pp.z + localPosition_.z * ps.z;  // the world depth, kept
  localPosition_ = {ps.x != 0 ? d.x / ps.x : 0.0f, ps.y != 0 ? d.y / ps.y : 0.0f, ps.z != 0 ? (z - pp.z) / ps.z : 0.0f};
  localRotation_ = degrees - pr;
  changed();
  // As position() and rotation() compose them.
  const glm::vec2 scaled(localPosition_.x * ps.x, localPosition_.y * ps.y);
  // Composed from the stored local values, not echoed from the arguments, so rounding and
  // zero-scale axes show up in the result.
  return {glm::vec2(pp) + rotated(scaled, pr), pr + localRotation_};
}

glm::vec2 Transform::right() const {
  glm::vec2 r = rotated({1, 0}, rotation());
  // The sign is that of the whole chain: a mirrored child of a mirrored parent is not flipped.
  return lossyScale().x < 0 ? -r : r;
}

glm::vec2 Transform::up() const {
  glm::vec2 u = rotated({0, 1}, rotation());
  return lossyScale().y < 0 ? -u : u;
}

glm::vec2 Transform::transformPoint(glm::vec2 local) const {
  glm::vec3 s = lossyScale();
  return glm::vec2(position()) + rotated({local.x * s.x, local.y * s.y}, rotation());
}

glm::vec2 Transform::inverseTransformPoint(glm::vec2 world) const {
  glm::vec3 s = lossyScale();
  glm::vec2 d = rotated(world - glm::vec2(position()), -rotation());
  return {s.x != 0 ? d.x / s.x : 0.0f, s.y != 0 ? d.y / s.y : 0.0f};
}

glm::vec2 Transform::transformDirection(glm::vec2 local) const { return rotated(local, rotation()); }
glm::vec2 Transform::inverseTransformDirection(glm::vec2 world) const { return rotated(world, -rotation()); }

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself, which is how setParent also refuses self-parenting.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && parent->isChildOf(*this)) return;  // would make a cycle
  // The world pose must be read before relinking, since it is composed through the current parent.
  glm::vec3 wp = position();
  float wr = rotation();
  glm::vec3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1);
    localScale_ = {ps.x != 0 ? ws.x / ps.x : 0.0f, ps.y != 0 ? ws.y / ps.y : 0.0f, ps.z != 0 ? ws.z / ps.z : 0.0f};
    setPosition(wp);
    setRotation(wr);
  }
  // Needed when the local values stay: no setter ran, yet the world pose may differ under the new
  // parent.
  changed();
  // A root has no parent to inherit from and counts as being under an active one.
  owner_.updateActiveInHierarchy(parent_ ? parent_->owner_.activeInHierarchy() : true);
}

// An empty path yields this transform, "a//b" works like "a/b", and the first of several
// same-named children wins.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->owner_.name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

std::size_t Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  std::erase(s, this);
  // The index is clamped after the removal: in A, B, C, moving A to 1 gives B, A, C, and 9 puts it
  // last. Order does not affect poses, so no change is counted.
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(index, s.size())), this);
}

}  // namespace bb
