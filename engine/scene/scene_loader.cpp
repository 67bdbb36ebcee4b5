#include "engine/scene/scene_loader.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/quote.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kObjectKeys = {"id",       "name",  "tag",      "active",    "parent",
                                           "position", "rotation", "scale", "template", "components"};

// Line and column of a byte offset, both from 1.
std::pair<int, int> LineColumn(const std::string& text, size_t offset) {
  int line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// "@a:Type" -> "@b:Type" for every id in `ids`, anywhere inside `j`.
void RemapIds(Json& j, const std::map<std::string, std::string>& ids) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() < 2 || s[0] != '@') return;
    size_t colon = s.find(':');
    std::string id = s.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    auto it = ids.find(id);
    if (it != ids.end()) j = "@" + it->second + (colon == std::string::npos ? "" : s.substr(colon));
  } else if (j.is_array() || j.is_object()) {
    for (auto& child : j) RemapIds(child, ids);
  }
}

std::string ParentId(const Json& entry) {
  if (!entry.contains("parent") || entry["parent"].is_null()) return "";
  const std::string& p = entry["parent"].get_ref<const std::string&>();
  return p.starts_with("@") ? p.substr(1) : p;
}

// Template defaults overridden by the scene entry; components of the same type merge.
Json MergeTemplate(const Json& root, const Json& entry) {
  Json merged = root;
  for (auto& [key, value] : entry.items())
    if (key != "components" && key != "template") merged[key] = value;
  if (!merged.contains("components")) merged["components"] = Json::array();
  if (!entry.contains("components")) return merged;
  std::vector<bool> used(merged["components"].size(), false);
  for (const Json& c : entry["components"]) {
    bool matched = false;
    for (size_t i = 0; i < used.size() && c.is_object() && c.contains("type"); ++i) {
      Json& base = merged["components"][i];
      if (used[i] || !base.is_object() || base.value("type", "") != c["type"]) continue;
      for (auto& [key, value] : c.items()) base[key] = value;
      used[i] = matched = true;
      break;
    }
    if (!matched) merged["components"].push_back(c);
  }
  return merged;
}

class MapResolver final : public RefResolver {
 public:
  MapResolver(const Registry& r, const World& w) : RefResolver(r), world_(w) {}
  Object* FindObject(std::string_view id) const override {
    auto it = objects_.find(std::string(id));
    if (it != objects_.end()) return it->second;
    return world_.FindById(id);
  }
  std::map<std::string, Object*> objects_;

 private:
  const World& world_;
};

}  // namespace

struct SceneLoader::Entry {
  std::string id;
  std::shared_ptr<Json> json;
};

Json ReadJsonFile(const fs::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(name + ": cannot read file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    auto [line, column] = LineColumn(text, e.byte == 0 ? 0 : e.byte - 1);
    std::string what = e.what();
    // nlohmann prefixes "[json.exception.parse_error.101] parse error at line 1, column 2: ".
    size_t cut = what.find(": ");
    if (cut != std::string::npos) what = what.substr(cut + 2);
    throw SceneError(name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": invalid JSON: " + what);
  }
}

SceneLoader::SceneLoader(const Registry& registry, fs::path assetsRoot)
    : registry_(registry), assetsRoot_(std::move(assetsRoot)) {}

const Json& SceneLoader::Template(const std::string& name, const std::string& where) {
  auto it = templates_.find(name);
  if (it != templates_.end()) return *it->second;
  fs::path file = assetsRoot_ / "templates" / (name + ".json");
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos || !fs::exists(file))
    throw SceneError(where + "unknown template " + Quote(name));
  std::string display = (fs::path("assets") / "templates" / (name + ".json")).string();
  Json t = ReadJsonFile(file, display);
  if (!t.is_object() || !t.contains("objects") || !t["objects"].is_array() || t["objects"].empty())
    throw SceneError(display + ": expected {\"objects\": [root, ...]}");
  return *(templates_[name] = std::make_shared<const Json>(std::move(t)));
}

std::vector<SceneLoader::Entry> SceneLoader::Expand(const Json& objects, const std::string& file) {
  if (!objects.is_array()) throw SceneError(file + ": \"objects\": expected an array, got " + Describe(objects));
  std::vector<Entry> out;
  for (size_t i = 0; i < objects.size(); ++i) {
    const Json& o = objects[i];
    if (!o.is_object()) throw SceneError(file + ": objects[" + std::to_string(i) + "]: expected an object, got " + Describe(o));
    std::string id = o.contains("id") && o["id"].is_string() ? o["id"].get<std::string>()
                     : o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                                  : "objects[" + std::to_string(i) + "]";
    std::string where = file + ": object " + Quote(id) + ": ";
    for (auto& [key, value] : o.items())
      if (!kObjectKeys.contains(key)) throw SceneError(where + "unknown field " + Quote(key));
    if (o.contains("parent") && !o["parent"].is_string() && !o["parent"].is_null())
      throw SceneError(where + "parent: expected an object id, got " + Describe(o["parent"]));
    if (!o.contains("template")) {
      auto json = std::make_shared<Json>(o);
      (*json)["id"] = id;
      out.push_back({id, json});
      continue;
    }
    if (!o["template"].is_string()) throw SceneError(where + "template: expected a template name, got " + Describe(o["template"]));
    const Json& t = Template(o["template"].get<std::string>(), where);
    const Json& tObjects = t["objects"];
    // Template ids live under the scene object's id: "spirit/marker".
    std::map<std::string, std::string> ids;
    std::string rootId = tObjects[0].value("id", tObjects[0].value("name", std::string("root")));
    ids[rootId] = id;
    for (size_t k = 1; k < tObjects.size(); ++k) {
      std::string tid = tObjects[k].value("id", tObjects[k].value("name", "objects[" + std::to_string(k) + "]"));
      ids[tid] = id + "/" + tid;
    }
    for (size_t k = 0; k < tObjects.size(); ++k) {
      if (tObjects[k].contains("template")) throw SceneError(where + "template " + Quote(o["template"].get<std::string>()) + " uses a template itself");
      Json copy = tObjects[k];
      std::string tid = copy.value("id", copy.value("name", "objects[" + std::to_string(k) + "]"));
      std::string parent = ParentId(copy);
      RemapIds(copy, ids);
      if (!parent.empty() && ids.contains(parent)) copy["parent"] = ids[parent];
      auto json = std::make_shared<Json>(k == 0 ? MergeTemplate(copy, o) : copy);
      (*json)["id"] = ids[tid];
      out.push_back({ids[tid], json});
    }
  }
  return out;
}

std::vector<Object*> SceneLoader::Build(World& world, std::vector<Entry>& entries, const std::string& file) {
  MapResolver resolver(registry_, world);
  std::vector<Object*> created;
  try {
    for (Entry& e : entries) {
      std::string where = file + ": object " + Quote(e.id) + ": ";
      if (resolver.objects_.contains(e.id)) throw SceneError(where + "duplicate id");
      const Json& j = *e.json;
      std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : e.id;
      Object& o = world.CreateDormantObject(name, e.id);
      created.push_back(&o);
      resolver.objects_[e.id] = &o;
      o.SetSource(e.json);
    }
    struct Pending {
      Component* component;
      const TypeInfo* type;
      const Json* json;
      std::string where;
    };
    std::vector<Pending> pending;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Json& j = *entries[i].json;
      Object& o = *created[i];
      std::string where = file + ": object " + Quote(entries[i].id) + ": ";
      auto field = [&](const char* key, auto& out) {
        if (!j.contains(key)) return false;
        try {
          ReadField(j[key], out, resolver);
        } catch (const FieldError& err) {
          throw SceneError(where + key + ": " + err.what());
        }
        return true;
      };
      std::string parent = ParentId(j);
      if (!parent.empty()) {
        Object* p = resolver.FindObject(parent);
        if (!p) throw SceneError(where + "parent: no object with id " + Quote(parent));
        o.transform().SetParent(&p->transform(), false);
      }
      Vec3 v;
      if (field("position", v)) o.transform().SetLocalPosition(v);
      if (field("rotation", v)) o.transform().SetLocalEulerAngles(v);
      if (field("scale", v)) o.transform().SetLocalScale(v);
      std::string tag;
      if (field("tag", tag)) o.SetTag(tag);
      bool active;
      if (field("active", active)) o.SetActive(active);
      if (!j.contains("components")) continue;
      if (!j["components"].is_array()) throw SceneError(where + "components: expected an array, got " + Describe(j["components"]));
      for (const Json& c : j["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          throw SceneError(where + "components: expected {\"type\": ...}, got " + Describe(c));
        const std::string& typeName = c["type"].get_ref<const std::string&>();
        const TypeInfo* type = registry_.Find(typeName);
        if (!type) throw SceneError(where + "unknown component type " + Quote(typeName));
        Component& component = type->create(o);
        pending.push_back({&component, type, &c, where + typeName});
      }
    }
    for (const Pending& p : pending) {
      for (auto& [key, value] : p.json->items()) {
        if (key == "type") continue;
        try {
          if (key == "enabled") {
            bool enabled;
            ReadField(value, enabled, resolver);
            p.component->SetEnabled(enabled);
            continue;
          }
          const FieldInfo* f = p.type->FindField(key);
          if (!f) throw SceneError(p.where + ": unknown field " + Quote(key));
          f->read(*p.component, value, resolver);
        } catch (const FieldError& err) {
          throw SceneError(p.where + "." + key + ": " + err.what());
        }
      }
      for (const FieldInfo& f : p.type->fields) {
        if (!f.required) continue;
        if (!p.json->contains(f.name)) throw SceneError(p.where + "." + f.name + ": required field is missing");
        if (f.isReference && f.isEmpty && f.isEmpty(*p.component))
          throw SceneError(p.where + "." + f.name + ": required reference is empty");
      }
      try {
        p.component->Validate();
      } catch (const FieldError& err) {
        throw SceneError(p.where + "." + err.what());
      }
    }
  } catch (...) {
    world.Discard(created);
    throw;
  }
  return created;
}

void SceneLoader::Load(World& world, const fs::path& file, int sceneIndex) {
  std::error_code ec;
  fs::path rel = fs::relative(file, assetsRoot_.parent_path(), ec);
  std::string display = (ec || rel.empty() || rel.native().starts_with("..")) ? file.string() : rel.string();
  Json scene = ReadJsonFile(file, display);
  if (!scene.is_object()) throw SceneError(display + ": expected {\"name\": ..., \"objects\": [...]}, got " + Describe(scene));
  for (auto& [key, value] : scene.items())
    if (key != "name" && key != "objects") throw SceneError(display + ": unknown field " + Quote(key));
  std::string name = scene.value("name", file.stem().string());
  std::vector<Entry> entries = Expand(scene.contains("objects") ? scene["objects"] : Json::array(), display);
  std::vector<Object*> objects = Build(world, entries, display);
  world.SetActiveScene(sceneIndex, name);
  world.Awaken(objects);
  world.SceneBuilt();
}

Object& SceneLoader::Instantiate(World& world, std::string_view templateName, Vec3 position) {
  std::string name(templateName);
  const Json& t = Template(name, "template: ");
  const Json& tObjects = t["objects"];
  std::string rootId = world.NextRuntimeId(tObjects[0].value("name", name));
  Json wrapper = Json::array();
  wrapper.push_back({{"id", rootId}, {"template", name}});
  std::vector<Entry> entries = Expand(wrapper, "assets/templates/" + name + ".json");
  std::vector<Object*> objects = Build(world, entries, "assets/templates/" + name + ".json");
  Object& root = *objects.front();
  root.SetName(tObjects[0].value("name", name));
  root.transform().SetLocalPosition(position);
  root.transform().SetLocalRotation(Quat(1, 0, 0, 0));
  world.Awaken(objects);
  return root;
}

Object& SceneLoader::Clone(World& world, const Object& original, Transform* parent) {
  std::vector<const Object*> subtree{&original};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* child : subtree[i]->transform().children()) subtree.push_back(&child->object());
  std::map<std::string, std::string> ids;
  for (const Object* o : subtree) {
    if (!o->source()) throw SceneError("cannot clone object " + Quote(o->id()) + ": it was not built from scene data");
    ids[o->id()] = world.NextRuntimeId(o->name());
  }
  std::vector<Entry> entries;
  for (const Object* o : subtree) {
    auto json = std::make_shared<Json>(*o->source());
    std::string parentId = o == &original ? "" : o->parent()->id();
    RemapIds(*json, ids);
    json->erase("parent");
    if (!parentId.empty()) (*json)["parent"] = ids[parentId];
    (*json)["id"] = ids[o->id()];
    entries.push_back({ids[o->id()], json});
  }
  std::vector<Object*> objects = Build(world, entries, "clone of " + Quote(original.id()));
  Object& root = *objects.front();
  root.transform().SetParent(parent, false);
  root.transform().SetLocalPosition(original.transform().localPosition());
  root.transform().SetLocalRotation(original.transform().localRotation());
  root.transform().SetLocalScale(original.transform().localScale());
  root.SetName(original.name());
  root.SetTag(original.tag());
  root.SetActive(original.activeSelf());
  world.Awaken(objects);
  return root;
}

}  // namespace engine
