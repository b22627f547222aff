#pragma once
// Spawn templates and scenes as data. A template file is one object tree in JSON (comments
// allowed):
//
//   {
//     "base": "templates/crate.json",      // optional: a variant of another template
//     "name": "Crate", "layer": 0, "tag": "", "active": true,
//     "position": [0, 0], "rotation": 0, "scale": [1, 1],
//     "components": [ { "type": "Rigidbody2D", "enabled": true, "mass": 2 } ],
//     "children": [ { "name": "Lid", ... } ],
//     "removeComponents": ["Type"], "removeChildren": ["Name"]   // variants only
//   }
//
// In a variant, a component entry whose type the base object already has overrides that
// component's fields (the first of that type, or the one at "index"); other entries add
// components. A child entry whose name the base already has overrides that child; others add
// children. Object references are paths inside the tree ("." is the root); template references
// are asset paths. Any unknown class, field or path, or a value of the wrong type, is one
// AssetError naming the file and the key, and leaves nothing behind.
#include "engine/assets/asset_error.h"
#include "engine/core/engine.h"

#include <map>
#include <string>

namespace bb {

class TemplateLibrary : public EngineSystem, public TemplateSource {
 public:
  explicit TemplateLibrary(Engine& engine);
  ~TemplateLibrary() override;

  // The folder asset paths are relative to. Defaults to $PREFIX_ASSETS (see AppNames), else the build's assets/.
  void setRoot(std::string root) { root_ = std::move(root); }
  const std::string& root() const { return root_; }

  // TemplateSource: loads (once) and returns the prototype, or nullptr with the error.
  const SceneObject* prototype(const std::string& path, std::string& error) override;
  // Loads or throws AssetError.
  const SceneObject& load(const std::string& path);
  // Parses a tree from text (for tests and tools); the result is owned by the library under the name.
  const SceneObject& loadFromText(const std::string& text, const std::string& name);

  void clear();

 private:
  SceneObject& build(const json& j, const std::string& file);
  void applyObject(SceneObject& o, const json& j, LoadContext& ctx, bool variant);
  void applyComponent(SceneObject& o, const json& j, LoadContext& ctx, bool variant);

  Engine& engine_;
  std::string root_;
  std::map<std::string, Ref<SceneObject>> cache_;
  std::vector<std::string> loading_;  // to catch a template that is its own base
};

// The default assets folder.
std::string defaultAssetRoot();

}  // namespace bb
