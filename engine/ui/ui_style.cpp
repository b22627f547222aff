/*
 * Converts the UI enumerations to and from the names used in templates. Loading and printing share
 * the same tables, so a printed name loads back as the same enumerator.
 */
#include "engine/ui/ui_style.h"

namespace bb {
namespace {
// Must keep the order of TextAnchor, because the enumerator's value is the index.
const char* const kAnchorNames[] = {"upperLeft",   "upperCenter", "upperRight",  "middleLeft", "middleCenter",
                                    "middleRight", "lowerLeft",   "lowerCenter", "lowerRight"};
const char* const kContentNames[] = {"standard", "integer", "decimal"};

// N comes from the table's length, so the number check follows it: with three content types, 2
// loads as decimal and 3 throws. On failure v keeps its old value.
template <class E, std::size_t N>
void loadNamed(E& v, const json& j, const char* const (&names)[N], const char* what) {
  if (j.is_number_integer()) {
    int i = j.get<int>();
    if (i < 0 || i >= static_cast<int>(N)) throw FieldError(std::string("no ") + what + " number " + std::to_string(i));
    v = static_cast<E>(i);
    return;
  }
  if (!j.is_string()) throwFieldType("a name", j);
  std::string s = j.get<std::string>();
  for (std::size_t i = 0; i < N; ++i)
    if (s == names[i]) {
      v = static_cast<E>(i);
      return;
    }
  std::string list;
  for (std::size_t i = 0; i < N; ++i) list += (i ? ", " : "") + std::string(names[i]);
  throw FieldError(std::string("unknown ") + what + " \"" + s + "\" (expected one of " + list + ")");
}
}  // namespace

const char* textAnchorName(TextAnchor a) { return kAnchorNames[static_cast<int>(a)]; }
const char* contentTypeName(InputContentType t) { return kContentNames[static_cast<int>(t)]; }

void FieldTraits<TextAnchor>::load(TextAnchor& v, const json& j, LoadContext&) {
  loadNamed(v, j, kAnchorNames, "alignment");
}
void FieldTraits<InputContentType>::load(InputContentType& v, const json& j, LoadContext&) {
  loadNamed(v, j, kContentNames, "content type");
}

}  // namespace bb
