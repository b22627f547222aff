/*
 * Turns anchors, pivot, position and size delta into a rectangle: the setters only write those
 * fields, and computeRect combines them with the parent and local scale without storing the
 * result.
 */
#include "engine/ui/rect_transform.h"

namespace bb {

void RectTransform::declare(Fields& f) {
  f.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

void RectTransform::setPoint(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::setStretch(glm::vec2 anchorMinimum, glm::vec2 anchorMaximum, glm::vec2 offsetMin,
                               glm::vec2 offsetMax) {
  anchorMin = anchorMinimum;
  anchorMax = anchorMaximum;
  // offsets of the edges from the anchors: min edge = anchor + offsetMin, max edge = anchor + offsetMax
  sizeDelta = offsetMax - offsetMin;
  // Uses the pivot as it is now, so set the pivot first; changing it later shifts the edges.
  // Offsets 10 and -10 with pivot 0.5 give sizeDelta -20 and position 0.
  anchoredPosition = offsetMin + sizeDelta * pivot;
}

UiRect RectTransform::computeRect(const UiRect& parent, float scale) const {
  const glm::vec2 psize = parent.size();
  const glm::vec2 a0 = parent.min + anchorMin * psize;
  const glm::vec2 a1 = parent.min + anchorMax * psize;
  // The parent is already in screen pixels, so only sizeDelta takes the scale.
  glm::vec2 size = (a1 - a0) + sizeDelta * scale;
  const glm::vec2 pivotPos = a0 + (a1 - a0) * pivot + anchoredPosition * scale;
  const glm::vec3 s = transform().localScale();
  // Applied after pivotPos is fixed, so the pivot stays put.
  size *= glm::vec2(s.x, s.y);
  const glm::vec2 min = pivotPos - size * pivot;
  UiRect r{min, min + size};
  // A mirrored scale turns the rectangle inside out; keep min below max.
  if (r.max.x < r.min.x) std::swap(r.min.x, r.max.x);
  if (r.max.y < r.min.y) std::swap(r.min.y, r.max.y);
  return r;
}

}  // namespace bb
