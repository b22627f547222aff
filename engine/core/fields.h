#pragma once
// Declared fields. Every component class (and every plain record type it stores) declares its
// fields once, in a static `declare`; that one list loads templates from JSON, deep-copies
// objects (remapping references inside the copied tree) and prints objects for inspection.
//
//   class Knife : public bb::Component {
//     BB_COMPONENT(Knife)
//    public:
//     float damage = 10;
//     bb::Ref<bb::SceneObject> blade;
//     static void declare(bb::Fields& f) { f.field("damage", &Knife::damage).field("blade", &Knife::blade); }
//   };
//
// A derived class calls its base's declare first. Field value types are described by FieldTraits.
#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/core/watched.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bb {

using json = nlohmann::json;
class Component;
class SceneObject;
class Engine;

// Raised while reading a field; the loader adds the file name and the key path.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Source-to-copy map of one deep copy.
struct CopyMap {
  std::unordered_map<const Tracked*, Tracked*> map;
  template <class T>
  T* find(const T* src) const {
    auto it = map.find(src);
    return it == map.end() ? nullptr : static_cast<T*>(it->second);
  }
};

// State of one template load: references by path are resolved once the whole tree exists.
struct LoadContext {
  Engine* engine = nullptr;
  SceneObject* root = nullptr;
  std::string file;
  std::vector<std::string> keyPath;             // for error messages
  std::vector<std::function<void()>> deferred;  // run after the tree is built
  std::string key() const;
};

struct PrintContext {
  const SceneObject* root = nullptr;
};

// A reference to another template by its asset path ("templates/knife.json"). Spawning goes
// through Engine::instantiate(TemplateRef, ...).
struct TemplateRef {
  std::string path;
  bool empty() const { return path.empty(); }
  friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

template <class T, class Enable = void>
struct FieldTraits;

// The bounds a number must keep to be meaningful: a size of 1e38 or a negative mass loads as a
// number but breaks the whole world once simulated, so such fields declare their range and a
// template outside it is an error naming the key. With `magnitude`, the sign is free and the
// absolute value is checked (a scale of -1 mirrors). Vectors and lists check every element.
struct FieldRange {
  double min;
  double max;
  bool magnitude = false;
};
void checkFieldRange(double value, const FieldRange& range);
inline void checkFieldRange(const glm::vec2& v, const FieldRange& r) {
  checkFieldRange(v.x, r);
  checkFieldRange(v.y, r);
}
template <class T>
void checkFieldRange(const std::vector<T>& list, const FieldRange& r) {
  for (const T& v : list) checkFieldRange(v, r);
}
template <class T>
void checkFieldRange(const Watched<T>& v, const FieldRange& r) {
  checkFieldRange(v.get(), r);
}

// A field of an Owner (Component for components, or a record type).
template <class Owner>
struct FieldInfo {
  std::string name;
  std::function<void(Owner&, const json&, LoadContext&)> load;
  std::function<json(const Owner&, const PrintContext&)> print;
  std::function<void(Owner&, const Owner&, const CopyMap&)> copy;
};

template <class Owner>
class FieldList {
 public:
  template <class F, class C>
  requires(std::is_base_of_v<C, Owner> || std::is_base_of_v<Owner, C>) FieldList& field(std::string name, F C::*member,
                                                                                        FieldRange range) {
    const std::string key = name;
    field(std::move(name), member);
    auto& load = const_cast<FieldInfo<Owner>*>(find(key))->load;
    load = [member, range](Owner& o, const json& j, LoadContext& ctx) {
      FieldTraits<F>::load(static_cast<C&>(o).*member, j, ctx);
      checkFieldRange(static_cast<C&>(o).*member, range);  // the failed load discards the whole object
    };
    return *this;
  }
  template <class F, class C>
  requires(std::is_base_of_v<C, Owner> || std::is_base_of_v<Owner, C>) FieldList& field(std::string name,
                                                                                        F C::*member) {
    FieldInfo<Owner> fi;
    fi.name = std::move(name);
    fi.load = [member](Owner& o, const json& j, LoadContext& ctx) {
      FieldTraits<F>::load(static_cast<C&>(o).*member, j, ctx);
    };
    fi.print = [member](const Owner& o, const PrintContext& ctx) {
      return FieldTraits<F>::print(static_cast<const C&>(o).*member, ctx);
    };
    fi.copy = [member](Owner& d, const Owner& s, const CopyMap& m) {
      FieldTraits<F>::copy(static_cast<C&>(d).*member, static_cast<const C&>(s).*member, m);
    };
    for (auto& existing : fields_)
      if (existing.name == fi.name) {
        existing = std::move(fi);  // a derived class may redeclare a base field
        return *this;
      }
    fields_.push_back(std::move(fi));
    return *this;
  }
  const std::vector<FieldInfo<Owner>>& all() const { return fields_; }
  const FieldInfo<Owner>* find(std::string_view name) const {
    for (auto& f : fields_)
      if (f.name == name) return &f;
    return nullptr;
  }

 private:
  std::vector<FieldInfo<Owner>> fields_;
};

using Fields = FieldList<Component>;

// ---- value types ----

template <class T>
struct FieldTraitsBase {
  static void copy(T& d, const T& s, const CopyMap&) { d = s; }
};

std::string jsonTypeName(const json& j);
[[noreturn]] void throwFieldType(const char* expected, const json& j);
[[noreturn]] void throwFieldRange(const json& j, double min, double max);
// A JSON number as a float, refused (FieldError) when a float cannot hold it.
float jsonFloat(const json& j);

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> : FieldTraitsBase<T> {
  static void load(T& v, const json& j, LoadContext&) {
    if (!j.is_number()) throwFieldType("a number", j);
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer() && !j.is_number_unsigned()) throwFieldType("a whole number", j);
      // Checked as written: converting first would turn 4294967296 into 0 without a word.
      const bool fits = j.is_number_unsigned()
                            ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                            : std::in_range<T>(j.get<std::int64_t>());
      if (!fits)
        throwFieldRange(j, static_cast<double>(std::numeric_limits<T>::lowest()),
                        static_cast<double>(std::numeric_limits<T>::max()));
      v = j.get<T>();
    } else if constexpr (std::is_same_v<T, float>) {
      v = jsonFloat(j);
    } else {
      v = static_cast<T>(j.get<double>());
    }
  }
  static json print(const T& v, const PrintContext&) { return v; }
};

template <>
struct FieldTraits<bool> : FieldTraitsBase<bool> {
  static void load(bool& v, const json& j, LoadContext&) {
    if (!j.is_boolean()) throwFieldType("true or false", j);
    v = j.get<bool>();
  }
  static json print(const bool& v, const PrintContext&) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> : FieldTraitsBase<T> {
  static void load(T& v, const json& j, LoadContext&) {
    if (!j.is_number_integer()) throwFieldType("a whole number", j);
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() > 0x7fffffffu : !std::in_range<int>(j.get<std::int64_t>()))
      throwFieldRange(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    v = static_cast<T>(j.get<int>());
  }
  static json print(const T& v, const PrintContext&) { return static_cast<int>(v); }
};

template <>
struct FieldTraits<std::string> : FieldTraitsBase<std::string> {
  static void load(std::string& v, const json& j, LoadContext&) {
    if (!j.is_string()) throwFieldType("a text", j);
    v = j.get<std::string>();
  }
  static json print(const std::string& v, const PrintContext&) { return v; }
};

template <>
struct FieldTraits<glm::vec2> : FieldTraitsBase<glm::vec2> {
  static void load(glm::vec2& v, const json& j, LoadContext& ctx);
  static json print(const glm::vec2& v, const PrintContext&) { return json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<glm::vec3> : FieldTraitsBase<glm::vec3> {
  static void load(glm::vec3& v, const json& j, LoadContext& ctx);
  static json print(const glm::vec3& v, const PrintContext&) { return json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldTraits<glm::vec4> : FieldTraitsBase<glm::vec4> {
  static void load(glm::vec4& v, const json& j, LoadContext& ctx);
  static json print(const glm::vec4& v, const PrintContext&) { return json::array({v.x, v.y, v.z, v.w}); }
};
// Colours as [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> : FieldTraitsBase<Color> {
  static void load(Color& v, const json& j, LoadContext& ctx);
  static json print(const Color& v, const PrintContext&) { return json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct FieldTraits<TemplateRef> : FieldTraitsBase<TemplateRef> {
  static void load(TemplateRef& v, const json& j, LoadContext& ctx);
  static json print(const TemplateRef& v, const PrintContext&) { return v.path.empty() ? json() : json(v.path); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void load(std::vector<T>& v, const json& j, LoadContext& ctx) {
    if (!j.is_array()) throwFieldType("a list", j);
    v.clear();
    v.resize(j.size());  // sized first: deferred reference fixes keep element addresses
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.keyPath.push_back(std::to_string(i));
      FieldTraits<T>::load(v[i], j[i], ctx);
      ctx.keyPath.pop_back();
    }
  }
  static json print(const std::vector<T>& v, const PrintContext& ctx) {
    json a = json::array();
    for (auto& e : v) a.push_back(FieldTraits<T>::print(e, ctx));
    return a;
  }
  static void copy(std::vector<T>& d, const std::vector<T>& s, const CopyMap& m) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(d[i], s[i], m);
  }
};

// A watched field loads, prints and copies as its value; the write at the end counts the change.
template <class T>
struct FieldTraits<Watched<T>> {
  static void load(Watched<T>& v, const json& j, LoadContext& ctx) {
    T value = v.get();
    FieldTraits<T>::load(value, j, ctx);
    v = std::move(value);
  }
  static json print(const Watched<T>& v, const PrintContext& ctx) { return FieldTraits<T>::print(v.get(), ctx); }
  static void copy(Watched<T>& d, const Watched<T>& s, const CopyMap& m) {
    T value = d.get();
    FieldTraits<T>::copy(value, s.get(), m);
    d = std::move(value);
  }
};

// Object and component references: written as the path of the object inside the template
// ("." for the root, "Body/Arm" below it; null for none). A component reference takes the first
// component of its class on that object.
SceneObject* resolveObjectPath(LoadContext& ctx, const std::string& path);
json printObjectRef(const SceneObject* target, const PrintContext& ctx);
// Defined in scene_object-aware code so this header needs no complete types.
const SceneObject* objectOf(const Component& c);
template <class T>
T* findComponentOn(SceneObject& o);

template <class T>
struct FieldTraits<Ref<T>> {
  static void load(Ref<T>& v, const json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string()) throwFieldType("an object path", j);
    std::string path = j.get<std::string>();
    std::string key = ctx.key();
    v.reset();
    ctx.deferred.push_back([&v, path, key, &ctx] {
      SceneObject* o = resolveObjectPath(ctx, path);
      if (!o) throw FieldError(key + ": no object at path \"" + path + "\"");
      if constexpr (std::is_same_v<T, SceneObject>) {
        v = o;
      } else {
        T* c = findComponentOn<T>(*o);
        if (!c) throw FieldError(key + ": object \"" + path + "\" has no component of the referenced class");
        v = c;
      }
    });
  }
  static json print(const Ref<T>& v, const PrintContext& ctx) {
    T* t = v.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
      return printObjectRef(t, ctx);
    } else {
      return printObjectRef(objectOf(*t), ctx);
    }
  }
  static void copy(Ref<T>& d, const Ref<T>& s, const CopyMap& m) {
    T* t = s.get();
    if (!t) {
      d.reset();
      return;
    }
    if (T* mapped = m.find<T>(t))
      d = mapped;  // inside the copied tree: point at the copy
    else
      d = t;  // outside: keep
  }
};

// Record types (plain structs stored in fields) declare their own fields:
//   struct Item { std::string name; static void declare(bb::FieldList<Item>& f) { f.field("name", &Item::name); } };
template <class T>
const FieldList<T>& recordFields() {
  static const FieldList<T> list = [] {
    FieldList<T> l;
    T::declare(l);
    return l;
  }();
  return list;
}

void loadRecord(const json& j, LoadContext& ctx, const std::function<bool(const std::string&, const json&)>& one);

template <class T>
    struct FieldTraits < T,
    std::enable_if_t < std::is_class_v<T>&& requires(FieldList<T>& l) {
  T::declare(l);
} >> {static void load(T & v, const json& j, LoadContext& ctx){if (!j.is_object()) throwFieldType("an object", j);
const auto& fields = recordFields<T>();
loadRecord(j, ctx, [&](const std::string& k, const json& val) {
  const FieldInfo<T>* f = fields.find(k);
  if (!f) return false;
  f->load(v, val, ctx);
  return true;
});
}  // namespace bb
static json print(const T& v, const PrintContext& ctx) {
  json o = json::object();
  for (auto& f : recordFields<T>().all()) o[f.name] = f.print(v, ctx);
  return o;
}
static void copy(T& d, const T& s, const CopyMap& m) {
  for (auto& f : recordFields<T>().all()) f.copy(d, s, m);
}
}
;

}  // namespace bb
