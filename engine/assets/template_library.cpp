/*
 * Turns JSON templates into prototype objects held by the engine and caches them by path. load()
 * answers from the cache or reads and parses the file; build() then creates an empty prototype, or
 * copies the base's, and applyObject() walks the JSON over it, calling itself for children and
 * applyComponent() for components. A LoadContext travels along with the key path for error
 * messages and the reference fixes that run last. A base is fetched through load() again, so
 * loading_ tracks the files in progress. When building fails, the half-made tree is discarded.
 */
#include "engine/assets/template_library.h"

#include "engine/core/app_names.h"

#include <cstdlib>

namespace bb {

// The environment variable wins, then the folder compiled in, then "assets" under the working
// directory. A variable that is set but empty counts as unset.
std::string defaultAssetRoot() {
  if (const std::string name = appNames().envVar("ASSETS"); !name.empty())
    if (const char* env = std::getenv(name.c_str()); env && *env) return env;
#ifdef BB_DEFAULT_ASSET_DIR
  return BB_DEFAULT_ASSET_DIR;
#else
  return "assets";
#endif
}

TemplateLibrary::TemplateLibrary(Engine& engine) : engine_(engine), root_(defaultAssetRoot()) {
  engine_.setTemplateSource(this);
}

TemplateLibrary::~TemplateLibrary() {
  // Another library may have registered since; its registration must survive the end of this one.
  if (engine_.templateSource() == this) engine_.setTemplateSource(nullptr);
}

void TemplateLibrary::clear() {
  for (auto& [path, ref] : cache_)
    if (SceneObject* o = ref.get()) engine_.discardPrototype(*o);
  cache_.clear();
}

// build() wraps the std::exceptions it meets as AssetError, so those reach the caller as nullptr
// and a message as well. On success error is left alone.
const SceneObject* TemplateLibrary::prototype(const std::string& path, std::string& error) {
  try {
    return &load(path);
  } catch (const AssetError& e) {
    error = e.what();
    return nullptr;
  }
}

const SceneObject& TemplateLibrary::load(const std::string& path) {
  // The cache comes before the path check, so a name given to loadFromText() is found here
  // whatever it looks like. An entry whose object has gone counts as a miss and is rebuilt.
  if (auto it = cache_.find(path); it != cache_.end() && it->second) return *it->second;
  if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/'))
    throw AssetError(path, "", "template paths are relative to the assets folder");
  // If a.json has the base b.json and b.json has the base a.json, the second load of a.json finds
  // it here and throws instead of recursing without end.
  for (auto& l : loading_)
    if (l == path) throw AssetError(path, "base", "the template is its own base");
  std::string text = readAssetText(root_ + "/" + path);
  json j = parseAssetJson(text, path);
  loading_.push_back(path);
  try {
    SceneObject& root = build(j, path);
    loading_.pop_back();
    // Entered only after build() has succeeded, so a failed path is read again on the next
    // request.
    cache_[path] = &root;
    return root;
  } catch (...) {
    loading_.pop_back();
    throw;
  }
}

const SceneObject& TemplateLibrary::loadFromText(const std::string& text, const std::string& name) {
  json j = parseAssetJson(text, name);
  // The old prototype goes after parsing but before building: a text that does not parse leaves it
  // in place, one that fails in build() does not.
  if (auto it = cache_.find(name); it != cache_.end() && it->second) engine_.discardPrototype(*it->second);
  SceneObject& root = build(j, name);
  cache_[name] = &root;
  return root;
}

SceneObject& TemplateLibrary::build(const json& j, const std::string& file) {
  if (!j.is_object()) throw AssetError(file, "", "a template is an object");
  SceneObject* root = nullptr;
  bool variant = j.contains("base");
  LoadContext ctx;
  ctx.engine = &engine_;
  ctx.file = file;
  try {
    if (variant) {
      if (!j["base"].is_string()) throw FieldError("expected a template path, found " + jsonTypeName(j["base"]));
      ctx.keyPath.push_back("base");
      const SceneObject& base = load(j["base"].get<std::string>());
      ctx.keyPath.pop_back();
      // A copy, so that the overrides do not reach the base's cached prototype.
      root = &engine_.copyAsPrototype(base);
    } else {
      root = &engine_.createPrototype("");
    }
    ctx.root = root;
    applyObject(*root, j, ctx, variant);
  } catch (const AssetError& e) {
    if (root) engine_.discardPrototype(*root);
    // An AssetError about this file already has its key; one from a base is wrapped so that the
    // file which asked for it is named.
    if (e.file == file) throw;
    throw AssetError(file, ctx.key(), e.what());  // the base template failed
  } catch (const std::exception& e) {
    if (root) engine_.discardPrototype(*root);
    throw AssetError(file, ctx.key(), e.what());
  }
  // References by path, once the whole tree exists; their messages carry their own key.
  try {
    for (auto& fix : ctx.deferred) fix();
  } catch (const std::exception& e) {
    engine_.discardPrototype(*root);
    throw AssetError(file, "", e.what());
  }
  return *root;
}

namespace {

float number(const json& v) { return jsonFloat(v); }

// Positions beyond this are outside any map, and a scale outside these bounds shrinks an object to
// nothing or blows it past the world: both are mistakes in the file, not something to simulate.
constexpr FieldRange kPositionRange{-1e5, 1e5};
constexpr FieldRange kScaleRange{1e-3, 1e3, true};

glm::vec3 vec3From(const json& v, glm::vec3 keep) {
  if (!v.is_array() || (v.size() != 2 && v.size() != 3)) throwFieldType("a list of 2 or 3 numbers", v);
  // With two numbers z keeps the value passed in: [1, 2] over (5, 6, 3) gives (1, 2, 3).
  glm::vec3 out = keep;
  for (std::size_t i = 0; i < v.size(); ++i) out[static_cast<int>(i)] = number(v[i]);
  return out;
}

const std::string& text(const json& v) {
  if (!v.is_string()) throwFieldType("a text", v);
  return v.get_ref<const std::string&>();
}

}  // namespace

// variant is true when o already holds inherited content. It enables the two remove keys and the
// matching against existing children and components; otherwise those keys are unknown and each
// entry adds.
void TemplateLibrary::applyObject(SceneObject& o, const json& j, LoadContext& ctx, bool variant) {
  if (!j.is_object()) throwFieldType("an object", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    // Popped only on success: when something below throws, the path still points at the failing
    // value, such as components, 0, mass, and build() reads it through ctx.key().
    ctx.keyPath.push_back(k);
    if (k == "base") {
      // handled by build
    } else if (k == "name") {
      o.setName(text(v));
    } else if (k == "tag") {
      o.setTag(text(v));
    } else if (k == "layer") {
      if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31) throw FieldError("expected a layer 0 to 31");
      o.setLayer(v.get<int>());
    } else if (k == "active") {
      if (!v.is_boolean()) throwFieldType("true or false", v);
      o.setActive(v.get<bool>());
    } else if (k == "position") {
      glm::vec3 p = vec3From(v, o.transform().localPosition());
      for (int i = 0; i < 3; ++i) checkFieldRange(p[i], kPositionRange);
      o.transform().setLocalPosition(p);
    } else if (k == "rotation") {
      o.transform().setLocalRotation(number(v));
    } else if (k == "scale") {
      glm::vec3 sc = vec3From(v, o.transform().localScale());
      for (int i = 0; i < 3; ++i) checkFieldRange(sc[i], kScaleRange);
      o.transform().setLocalScale(sc);
    } else if (k == "components") {
      if (!v.is_array()) throwFieldType("a list", v);
      for (std::size_t i = 0; i < v.size(); ++i) {
        ctx.keyPath.push_back(std::to_string(i));
        applyComponent(o, v[i], ctx, variant);
        ctx.keyPath.pop_back();
      }
    } else if (k == "removeComponents" && variant) {
      if (!v.is_array()) throwFieldType("a list", v);
      for (auto& name : v) {
        const ClassInfo* cls = ClassRegistry::global().find(text(name));
        if (!cls) throw FieldError("unknown component class \"" + name.get<std::string>() + "\"");
        auto& list = const_cast<std::vector<std::unique_ptr<Component>>&>(o.components());
        std::erase_if(list, [cls](const std::unique_ptr<Component>& c) { return &c->classInfo() == cls; });
      }
    } else if (k == "children") {
      if (!v.is_array()) throwFieldType("a list", v);
      for (std::size_t i = 0; i < v.size(); ++i) {
        ctx.keyPath.push_back(std::to_string(i));
        const json& cj = v[i];
        if (!cj.is_object()) throwFieldType("an object", cj);
        SceneObject* child = nullptr;
        if (variant && cj.contains("name") && cj["name"].is_string())
          for (Transform* t : o.transform().children())
            if (t->object().name() == cj["name"].get<std::string>()) child = &t->object();
        // A child that is new in a variant is built as a plain object, so a removeChildren or
        // removeComponents of its own is an unknown key.
        bool overriding = child != nullptr;
        if (!child) child = &engine_.createPrototype("", &o);
        applyObject(*child, cj, ctx, overriding);
        ctx.keyPath.pop_back();
      }
    } else if (k == "removeChildren" && variant) {
      if (!v.is_array()) throwFieldType("a list", v);
      for (auto& name : v) {
        SceneObject* child = o.find(text(name));
        // Only a direct child may be removed, whatever find() returned.
        if (!child || child->parent() != &o) throw FieldError("no child named \"" + name.get<std::string>() + "\"");
        engine_.discardPrototype(*child);
      }
    } else {
      throw FieldError("unknown key");
    }
    ctx.keyPath.pop_back();
  }
}

void TemplateLibrary::applyComponent(SceneObject& o, const json& j, LoadContext& ctx, bool variant) {
  if (!j.is_object()) throwFieldType("an object", j);
  if (!j.contains("type")) throw FieldError("a component needs a \"type\"");
  ctx.keyPath.push_back("type");
  const std::string& type = text(j["type"]);
  const ClassInfo* cls = ClassRegistry::global().find(type);
  if (!cls) throw FieldError("unknown component class \"" + type + "\"");
  ctx.keyPath.pop_back();

  Component* target = nullptr;
  // Entries are counted per class: with two Rigidbody2D and "index": 1, the first leaves seen at 1
  // and the second matches. An index past the last one finds nothing, and a component is added
  // below. Plain objects skip the search, so repeated types there add up.
  if (variant) {
    int want = 0;
    if (j.contains("index")) {
      if (!j["index"].is_number_integer()) throwFieldType("a whole number", j["index"]);
      want = j["index"].get<int>();
    }
    int seen = 0;
    for (auto& c : o.components())
      if (&c->classInfo() == cls && seen++ == want) target = c.get();
  }
  if (!target) {
    if (!cls->create) throw FieldError("component class \"" + type + "\" cannot be created from a template");
    target = &o.addComponent(*cls);
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "type" || k == "index") continue;
    ctx.keyPath.push_back(k);
    if (k == "enabled") {
      if (!it.value().is_boolean()) throwFieldType("true or false", it.value());
      target->setEnabled(it.value().get<bool>());
    } else {
      const FieldInfo<Component>* f = cls->fields.find(k);
      if (!f) throw FieldError("unknown field of " + type);
      f->load(*target, it.value(), ctx);
    }
    ctx.keyPath.pop_back();
  }
}

}  // namespace bb
