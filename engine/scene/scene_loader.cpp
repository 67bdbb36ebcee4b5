/*
 * Turns scene and template JSON into live objects in a World. Load, Instantiate and Clone share
 * one path: they make a list of entries with final ids, Build turns these into dormant objects
 * with filled-in components, and World::Awaken follows. Expand makes the entries for the first
 * two, replacing an entry that names a template by copies of the template's objects; Clone makes
 * them from the data its originals were built from. Parsed templates stay in templates_ for later
 * calls.
 */
#include "engine/scene/scene_loader.hpp"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/quote.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/quick_json.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// CheckObject refuses keys outside this set, so a new object field has to be added here as well as
// read in Build.
const std::set<std::string> kObjectKeys = {"id",       "name",     "tag",   "active",   "parent",
                                           "position", "rotation", "scale", "template", "components"};

// Deep enough for any hand-written file (the shipped ones nest 8 deep); shallow enough that
// the recursive walks and copies of a parsed value stay far from the stack's end.
constexpr int kMaxJsonDepth = 64;
// Library reasons may quote a whole offending token.
constexpr size_t kMaxReasonChars = 160;

// Whether arrays and objects nest more than `limit` deep, brackets inside strings aside.
bool NestedDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':  // on to the string's end, which an escaped character cannot be
        // A backslash skips the character after it, so in "a\"[" neither the escaped quote nor the
        // bracket counts. An unterminated string can push i past size(), which the < tests allow
        // for.
        for (++i; i < text.size() && text[i] != '"'; ++i) i += text[i] == '\\';
        break;
      case '[':
      case '{':
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        // A stray closer can take depth below zero and hide later nesting, but Json::parse then
        // refuses the text at that closer.
        --depth;
        break;
    }
  }
  return false;
}

// Line and column of a byte offset, both from 1.
std::pair<int, int> LineColumn(std::string_view text, size_t offset) {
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

// The reason alone: nlohmann prefixes "[json.exception.parse_error.101] parse error at line
// 1, column 2: ", and we give our own position.
std::string JsonReason(const Json::exception& e) {
  std::string_view what = e.what();
  if (size_t cut = what.find("] "); cut != std::string_view::npos) what.remove_prefix(cut + 2);
  if (what.starts_with("parse error"))
    if (size_t cut = what.find(": "); cut != std::string_view::npos) what.remove_prefix(cut + 2);
  // The cut is by bytes, giving at most 163 characters with the dots.
  if (what.size() <= kMaxReasonChars) return std::string(what);
  return std::string(what.substr(0, kMaxReasonChars)) + "...";
}

// "@a:Type" -> "@b:Type" for every id in `ids`, anywhere inside `j`.
void RemapIds(Json& j, const std::map<std::string, std::string>& ids) {
  // With marker mapped to spirit/marker, "@marker:Button" becomes "@spirit/marker:Button". An id
  // not in the map stays as written, so it can still name an object outside the copied group.
  // Object keys are not rewritten.
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() < 2 || s[0] != '@') return;
    size_t colon = s.find(':');
    std::string id = s.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    auto it = ids.find(id);
    // s refers to the string inside j, so the new text is put together in full before the
    // assignment replaces it.
    if (it != ids.end()) j = "@" + it->second + (colon == std::string::npos ? "" : s.substr(colon));
  } else if (j.is_array() || j.is_object()) {
    for (auto& child : j) RemapIds(child, ids);
  }
}

// Accepts "@a" and "a" alike; a missing, null or empty parent gives "". Other types must have been
// refused by CheckObject, or get_ref throws.
std::string ParentId(const Json& entry) {
  if (!entry.contains("parent") || entry["parent"].is_null()) return "";
  const std::string& p = entry["parent"].get_ref<const std::string&>();
  return p.starts_with("@") ? p.substr(1) : p;
}

// Template defaults overridden by the scene entry; components of the same type merge. Both
// have passed CheckObject.
Json MergeTemplate(Json merged, const Json& entry) {
  // A key in the entry replaces the template's whole value: a "position" is taken over as one, not
  // number by number.
  for (auto& [key, value] : entry.items())
    if (key != "components" && key != "template") merged[key] = value;
  if (!merged.contains("components")) merged["components"] = Json::array();
  if (!entry.contains("components")) return merged;
  // Each template component takes at most one override. Template [A, B] with entry [B, A, A]
  // merges the B and the first A, then appends the second A, giving three components. Appended
  // ones lie beyond used.size(), so they are not merge targets.
  std::vector<bool> used(merged["components"].size(), false);
  for (const Json& c : entry["components"]) {
    bool matched = false;
    for (size_t i = 0; i < used.size(); ++i) {
      Json& base = merged["components"][i];
      if (used[i] || base["type"] != c["type"]) continue;
      for (auto& [key, value] : c.items()) base[key] = value;
      used[i] = matched = true;
      break;
    }
    if (!matched) merged["components"].push_back(c);
  }
  return merged;
}

std::string Place(size_t index) { return "objects[" + std::to_string(index) + "]"; }

// The name an object goes by in messages and references: its id, else its name, else its place.
std::string ObjectId(const Json& o, size_t index, const std::string& file) {
  // Runs before CheckObject, whose messages need this id, so it checks the object and id types
  // itself. A name that is not a string is passed over here and refused there.
  if (!o.is_object()) throw SceneError(file + ": " + Place(index) + ": expected an object, got " + Describe(o));
  if (o.contains("id") && !o["id"].is_string())
    throw SceneError(file + ": " + Place(index) + ": id: expected a string, got " + Describe(o["id"]));
  if (o.contains("id")) return o["id"].get<std::string>();
  if (o.contains("name") && o["name"].is_string()) return o["name"].get<std::string>();
  return Place(index);
}

// The fields read before any component is built; once they pass, the later steps may take
// their types for granted. Scene objects and template objects get the same checks.
void CheckObject(const Json& o, const std::string& where, bool inTemplate) {
  for (auto& [key, value] : o.items())
    if (!kObjectKeys.contains(key)) throw SceneError(where + "unknown field " + Quote(key));
  auto wrongType = [&](const char* key, const char* expected) {
    // o is const, so o[key] needs the key to exist; each use below follows a contains test.
    return SceneError(where + key + ": expected " + expected + ", got " + Describe(o[key]));
  };
  if (o.contains("name") && !o["name"].is_string()) throw wrongType("name", "a string");
  if (o.contains("parent") && !o["parent"].is_string() && !o["parent"].is_null())
    throw wrongType("parent", "an object id");
  if (o.contains("template") && inTemplate)
    throw SceneError(where + "template: a template cannot use another template");
  if (o.contains("template") && !o["template"].is_string()) throw wrongType("template", "a template name");
  if (!o.contains("components")) return;
  const Json& components = o["components"];
  if (!components.is_array()) throw SceneError(where + "components: expected an array, got " + Describe(components));
  // MergeTemplate and Build read c["type"] as a string without testing again, so this loop must
  // cover each component.
  for (size_t i = 0; i < components.size(); ++i) {
    const Json& c = components[i];
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      throw SceneError(where + "components[" + std::to_string(i) + "]: expected {\"type\": ...}, got " + Describe(c));
  }
}

// Ids shown along a parent chain; a long loop shows its start and its end.
std::string Chain(const std::vector<const Object*>& chain) {
  constexpr size_t kShown = 6;
  std::string text;
  for (size_t i = 0; i < chain.size(); ++i) {
    // Ten ids show the first six, "..." and the last. Seven are shown in full, since the dots
    // would stand for nothing.
    if (i == kShown && chain.size() > kShown + 1) {
      text += " -> ...";
      i = chain.size() - 1;
    }
    text += (i == 0 ? "" : " -> ") + Quote(chain[i]->id());
  }
  return text;
}

// The loop that giving `child` this parent would close ("a" -> "b" -> "a"), or "".
std::string ParentCycle(const Object& child, const Object& parent) {
  // The walk ends at a root or back at child. It cannot circle elsewhere as long as each link is
  // checked here before it is made, as Build does. An object named as its own parent gives "a" ->
  // "a".
  std::vector<const Object*> chain{&child};
  for (const Object* o = &parent; o; o = o->parent()) {
    chain.push_back(o);
    if (o == &child) return Chain(chain);
  }
  return "";
}

// Resolves ids for one Build call: objects of the current batch come first, then those already in
// the world. Build fills objects_ as it creates them.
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
  // Shared with the built object through SetSource, where Clone later finds it.
  std::shared_ptr<Json> json;
  std::string file;  // where the entry's data came from, for messages
};

Json ParseJsonText(std::string_view text, const std::string& name) {
  if (std::optional<Json> json = QuickParseJson(text, kMaxJsonDepth)) return std::move(*json);
  // What the quick reader leaves, nlohmann reads, or tells what is wrong with.
  // Its parser keeps its own stack; capping depth here protects what runs on the value. Counted
  // in a pass of its own: the parser's callback form, called for every value, takes a sixth
  // more instructions than the plain one over a level's files, and a fifth more time.
  if (NestedDeeperThan(text, kMaxJsonDepth))
    throw SceneError(name + ": invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // nlohmann counts bytes from 1 and uses 0 for an unknown position, so byte 5 becomes offset 4.
    auto [line, column] = LineColumn(text, e.byte == 0 ? 0 : e.byte - 1);
    throw SceneError(name + ":" + std::to_string(line) + ":" + std::to_string(column) +
                     ": invalid JSON: " + JsonReason(e));
  } catch (const Json::exception& e) {
    throw SceneError(name + ": invalid JSON: " + JsonReason(e));
  }
}

Json ReadJsonFile(const fs::path& file, const std::string& name) {
  // Binary mode keeps the bytes as stored, so error offsets match the file where line ends would
  // otherwise be translated.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(name + ": cannot read file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  return ParseJsonText(buffer.str(), name);
}

// The registry is held by reference and must outlive the loader.
SceneLoader::SceneLoader(const Registry& registry, fs::path assetsRoot)
    : registry_(registry), assetsRoot_(std::move(assetsRoot)) {}

// The returned reference points into templates_, from which nothing is removed here, so callers
// may hold it across further lookups. `where` names the user of the template in the "unknown
// template" message.
const Json& SceneLoader::Template(const std::string& name, const std::string& where) {
  auto it = templates_.find(name);
  if (it != templates_.end()) return *it->second;
  fs::path file = assetsRoot_ / "templates" / (name + ".json");
  // A name is a bare file stem: one with a slash or ".." counts as unknown before the disk is
  // consulted.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos || !fs::exists(file))
    throw SceneError(where + "unknown template " + Quote(name));
  std::string display = (fs::path("assets") / "templates" / (name + ".json")).string();
  Json t = ReadJsonFile(file, display);
  // At least one object is required because Expand and Instantiate take index 0 as the root.
  if (!t.is_object() || !t.contains("objects") || !t["objects"].is_array() || t["objects"].empty())
    throw SceneError(display + ": expected {\"objects\": [root, ...]}");
  const Json& objects = t["objects"];
  for (size_t k = 0; k < objects.size(); ++k)
    CheckObject(objects[k], display + ": object " + Quote(ObjectId(objects[k], k, display)) + ": ", true);
  // Stored after the checks pass, so a refused template is read afresh at the next request.
  return *(templates_[name] = std::make_shared<const Json>(std::move(t)));
}

std::vector<SceneLoader::Entry> SceneLoader::Expand(Json objects, const std::string& file) {
  if (!objects.is_array()) throw SceneError(file + ": \"objects\": expected an array, got " + Describe(objects));
  std::vector<Entry> out;
  for (size_t i = 0; i < objects.size(); ++i) {
    Json& o = objects[i];
    std::string id = ObjectId(o, i, file);
    std::string where = file + ": object " + Quote(id) + ": ";
    CheckObject(o, where, false);
    if (!o.contains("template")) {
      // The JSON is moved out of the array, leaving o empty; id and where were made beforehand.
      // The id is then written back, so an object without one carries its name or place as id.
      auto json = std::make_shared<Json>(std::move(o));
      (*json)["id"] = id;
      out.push_back({id, json, file});
      continue;
    }
    std::string templateName = o["template"].get<std::string>();
    const Json& tObjects = Template(templateName, where)["objects"];
    std::string templateFile = (fs::path("assets") / "templates" / (templateName + ".json")).string();
    // Template ids live under the scene object's id: "spirit/marker".
    std::map<std::string, std::string> ids;
    // The full map is made first because a reference may point to a later object. The root takes
    // the scene object's own id: for "spirit", a template of body and marker gives "spirit" and
    // "spirit/marker". Repeated ids in a template end up equal here, and Build refuses the second.
    for (size_t k = 0; k < tObjects.size(); ++k) {
      std::string tid = ObjectId(tObjects[k], k, templateFile);
      ids[tid] = k == 0 ? id : id + "/" + tid;
    }
    for (size_t k = 0; k < tObjects.size(); ++k) {
      Json copy = tObjects[k];
      std::string tid = ObjectId(copy, k, templateFile);
      // Read before RemapIds, which would turn "@marker" into "@spirit/marker", a key that ids
      // does not hold. The lookup below also covers parents written without "@".
      std::string parent = ParentId(copy);
      RemapIds(copy, ids);
      if (!parent.empty() && ids.contains(parent)) copy["parent"] = ids[parent];
      // The scene entry is merged after remapping, so its own "@marker" still means the scene's
      // marker, not the template's.
      auto json = std::make_shared<Json>(k == 0 ? MergeTemplate(std::move(copy), o) : std::move(copy));
      (*json)["id"] = ids[tid];
      out.push_back({ids[tid], json, k == 0 ? file : templateFile});
    }
  }
  return out;
}

// Works in three passes: create the objects, then link them and create their components, then read
// component fields. Each pass relies on the one before being complete, which lets entries refer to
// others later in the list.
std::vector<Object*> SceneLoader::Build(World& world, std::vector<Entry>& entries) {
  MapResolver resolver(registry_, world);
  std::vector<Object*> created;
  try {
    for (Entry& e : entries) {
      std::string where = e.file + ": object " + Quote(e.id) + ": ";
      // Compares within this batch, not with objects already in the world.
      if (resolver.objects_.contains(e.id)) throw SceneError(where + "duplicate id");
      const Json& j = *e.json;
      std::string name = j.contains("name") ? j["name"].get<std::string>() : e.id;
      Object& o = world.CreateDormantObject(name, e.id);
      created.push_back(&o);
      resolver.objects_[e.id] = &o;
      o.SetSource(e.json);
    }
    // json points into an entry's data, so entries must stay unchanged until the last pass ends.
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
      std::string where = entries[i].file + ": object " + Quote(entries[i].id) + ": ";
      // Returns false and leaves out untouched when the key is absent, so v and active below are
      // used after a true result and not before.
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
        // Must precede SetParent, since a closed loop would keep the parent walk from ending.
        if (std::string cycle = ParentCycle(o, *p); !cycle.empty()) throw SceneError(where + "parent: cycle " + cycle);
        // Linking comes before the pose fields, so the local values from the file are written
        // last.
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
      for (const Json& c : j["components"]) {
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
          // Handled here for each component type, so a registered field named "enabled" would not
          // be reached.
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
        } catch (const Json::exception&) {
          // A field codec that read before checking: still the file's fault, told our way.
          throw SceneError(p.where + "." + key + ": unexpected value " + Describe(value));
        }
      }
      // Checked after the given keys are read, because isEmpty looks at the component's resulting
      // value: a required reference can be present in the file and still be empty.
      for (const FieldInfo& f : p.type->fields) {
        if (!f.required) continue;
        if (!p.json->contains(f.name)) throw SceneError(p.where + "." + f.name + ": required field is missing");
        if (f.isReference && f.isEmpty && f.isEmpty(*p.component))
          throw SceneError(p.where + "." + f.name + ": required reference is empty");
      }
      try {
        // Runs once the component's fields are set. A FieldError of "columns: expected 1 or more,
        // got 0" gains the prefix up to the type and reads "... GridLayout.columns: expected 1 or
        // more, got 0".
        p.component->Validate();
      } catch (const FieldError& err) {
        throw SceneError(p.where + "." + err.what());
      }
    }
  } catch (...) {
    // created holds just the objects made before the failure, whichever pass it came from.
    world.Discard(created);
    throw;
  }
  return created;
}

void SceneLoader::Load(World& world, const fs::path& file, int sceneIndex) {
  std::error_code ec;
  fs::path rel = fs::relative(file, assetsRoot_.parent_path(), ec);
  // With assets root /game/assets, /game/assets/scenes/boot.json shows as assets/scenes/boot.json.
  // A file outside /game keeps the path it was given.
  std::string display = (ec || rel.empty() || rel.native().starts_with("..")) ? file.string() : rel.string();
  Json scene = ReadJsonFile(file, display);
  if (!scene.is_object())
    throw SceneError(display + ": expected {\"name\": ..., \"objects\": [...]}, got " + Describe(scene));
  for (auto& [key, value] : scene.items())
    if (key != "name" && key != "objects") throw SceneError(display + ": unknown field " + Quote(key));
  if (scene.contains("name") && !scene["name"].is_string())
    throw SceneError(display + ": name: expected a string, got " + Describe(scene["name"]));
  std::string name = scene.value("name", file.stem().string());
  std::vector<Entry> entries = Expand(scene.contains("objects") ? std::move(scene["objects"]) : Json::array(), display);
  // Build comes before SetActiveScene, so a refused file throws while the world's active scene is
  // still unchanged.
  std::vector<Object*> objects = Build(world, entries);
  world.SetActiveScene(sceneIndex, name, file);
  world.Awaken(objects);
  world.SceneBuilt();
}

Object& SceneLoader::Instantiate(World& world, std::string_view templateName, Vec3 position) {
  std::string name(templateName);
  const Json& t = Template(name, "template: ");
  const Json& tObjects = t["objects"];
  std::string rootId = world.NextRuntimeId(tObjects[0].value("name", name));
  // A scene array of one entry that uses the template, so Expand does the id and reference work
  // here too.
  Json wrapper = Json::array();
  wrapper.push_back({{"id", rootId}, {"template", name}});
  std::vector<Entry> entries = Expand(std::move(wrapper), "assets/templates/" + name + ".json");
  std::vector<Object*> objects = Build(world, entries);
  Object& root = *objects.front();
  // Build names a nameless root after its runtime id; this gives it the template's name instead.
  root.SetName(tObjects[0].value("name", name));
  // Replaces the position and rotation the template's root set, while its scale stays. Done before
  // Awaken, so waking code finds the final pose.
  root.transform().SetLocalPosition(position);
  root.transform().SetLocalRotation(Quat(1, 0, 0, 0));
  world.Awaken(objects);
  return root;
}

Object& SceneLoader::Clone(World& world, const Object& original, Transform* parent) {
  // Grows while it is walked, hence the index: push_back may move the elements. Parents land
  // before their children and the original stays at the front, where objects.front() expects its
  // copy.
  std::vector<const Object*> subtree{&original};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* child : subtree[i]->transform().children()) subtree.push_back(&child->object());
  std::map<std::string, std::string> ids;
  // New ids for the whole tree are settled before an entry is made, so references can point either
  // way. An object without source data stops the clone before anything is created.
  for (const Object* o : subtree) {
    if (!o->source()) throw SceneError("cannot clone object " + Quote(o->id()) + ": it was not built from scene data");
    ids[o->id()] = world.NextRuntimeId(o->name());
  }
  std::vector<Entry> entries;
  for (const Object* o : subtree) {
    // A copy, because the source data still belongs to the original.
    auto json = std::make_shared<Json>(*o->source());
    // The parent is taken from the live tree, as the object may have moved since its data was
    // read. The root gets none here and is attached below.
    std::string parentId = o == &original ? "" : o->parent()->id();
    RemapIds(*json, ids);
    json->erase("parent");
    if (!parentId.empty()) (*json)["parent"] = ids[parentId];
    (*json)["id"] = ids[o->id()];
    entries.push_back({ids[o->id()], json, "clone of " + Quote(original.id())});
  }
  std::vector<Object*> objects = Build(world, entries);
  Object& root = *objects.front();
  // Just the root takes over live state; its descendants keep the names, poses and flags of their
  // scene data.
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
