/*
 * Turns JSON values into typed fields and hook callbacks, and looks up types, fields, methods and
 * enumeration members by name. The codecs check a value's kind before they read it and throw
 * FieldError showing what they got; those that walk a list put the index in front, so nested
 * positions read from the outside in. A reference passes through ParseRef, then the resolver's
 * FindObject, then a search of that object's components. Hook entries are checked in full when
 * they are bound, so the types whose methods they name must be registered by then.
 */
#include "engine/scene/registry.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

namespace engine {

// Containers are named by kind only, which keeps messages short however large the value is.
// Numbers and booleans appear as their JSON text.
std::string Describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::string:
      return Quote(v.get_ref<const std::string&>());
    default:
      return v.dump();
  }
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string NumberText(double value) {
  char text[32];
  // %g keeps six significant digits, so 1234567 becomes 1.23457e+06, and even -1.23457e-308 fits
  // the buffer easily.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

RefSpec ParseRef(const Json& v) {
  // The kind is tested first because the calls after it need a string. The size test refuses a
  // lone "@".
  if (!v.is_string() || v.get_ref<const std::string&>().size() < 2 || v.get_ref<const std::string&>()[0] != '@')
    throw FieldError("expected a reference \"@id\" or \"@id:Type\", got " + Describe(v));
  std::string_view text = v.get_ref<const std::string&>();
  text.remove_prefix(1);
  RefSpec spec;
  // The first colon splits the text: "@door:Lamp" gives id door and type Lamp. "@door:" leaves the
  // type empty, the same as "@door".
  size_t colon = text.find(':');
  spec.id = std::string(text.substr(0, colon));
  if (colon != std::string_view::npos) spec.type = std::string(text.substr(colon + 1));
  return spec;
}

// Matches the exact type name, not a base class, and the first match in component order wins. The
// object keeps ownership of the result.
Component* FindComponentByTypeName(const Object& o, std::string_view typeName) {
  for (const auto& c : o.components())
    if (c->TypeName() == typeName) return c.get();
  return nullptr;
}

void ReadField(const Json& v, bool& out, const RefResolver&) {
  if (!v.is_boolean()) throw FieldError("expected true or false, got " + Describe(v));
  out = v.get<bool>();
}

void ReadField(const Json& v, int& out, const RefResolver&) {
  // A whole number may be written as a double: 3.0 is accepted, 3.5 is not.
  if (!v.is_number() || std::trunc(v.get<double>()) != v.get<double>())
    throw FieldError("expected a whole number, got " + Describe(v));
  // Through double: exact for every int, and a huge unsigned stays huge instead of wrapping.
  const double d = v.get<double>();
  if (d < INT_MIN || d > INT_MAX) throw FieldError("number out of range, got " + Describe(v));
  out = static_cast<int>(d);
}

void ReadField(const Json& v, double& out, const RefResolver&) {
  if (!v.is_number()) throw FieldError("expected a number, got " + Describe(v));
  out = v.get<double>();
}

// Converting a double beyond FLT_MAX to float is undefined, not infinity.
static float FloatOf(const Json& v) {
  // Callers test is_number first: on a string, say, get would throw nlohmann's own exception
  // rather than a FieldError.
  const double d = v.get<double>();
  if (std::abs(d) > FLT_MAX) throw FieldError("number out of range, got " + Describe(v));
  return static_cast<float>(d);
}

void ReadField(const Json& v, float& out, const RefResolver&) {
  if (!v.is_number()) throw FieldError("expected a number, got " + Describe(v));
  out = FloatOf(v);
}

void ReadField(const Json& v, std::string& out, const RefResolver&) {
  // Null is accepted as an empty string, so a file can blank out a default.
  if (v.is_null()) {
    out.clear();
    return;
  }
  if (!v.is_string()) throw FieldError("expected a string, got " + Describe(v));
  out = v.get<std::string>();
}

template <int N, class V>
static void ReadVector(const Json& v, V& out) {
  if (!v.is_array() || v.size() != N)
    throw FieldError("expected an array of " + std::to_string(N) + " numbers, got " + Describe(v));
  for (int i = 0; i < N; ++i) {
    if (!v[i].is_number()) throw FieldError("[" + std::to_string(i) + "]: expected a number, got " + Describe(v[i]));
    // Elements are stored as they are checked, so a failure at index 1 leaves element 0 already
    // written.
    out[i] = FloatOf(v[i]);
  }
}

void ReadField(const Json& v, Vec2& out, const RefResolver&) { ReadVector<2>(v, out); }
void ReadField(const Json& v, Vec3& out, const RefResolver&) { ReadVector<3>(v, out); }
void ReadField(const Json& v, Vec4& out, const RefResolver&) {
  // Colours may leave out alpha.
  if (v.is_array() && v.size() == 3) {
    Vec3 rgb;
    ReadVector<3>(v, rgb);
    // For example [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    out = Vec4(rgb, 1.f);
    return;
  }
  ReadVector<4>(v, out);
}

void ReadField(const Json& v, EventHook& out, const RefResolver& r) {
  if (!v.is_array()) throw FieldError("expected an array of hook entries, got " + Describe(v));
  // The file's entries replace what the hook held, rather than adding to it.
  out.Clear();
  for (size_t i = 0; i < v.size(); ++i) {
    try {
      out.Add(BindHookEntry(v[i], r));
    } catch (const FieldError& e) {
      // Rethrown with its position, for example [2]: missing "method".
      throw FieldError("[" + std::to_string(i) + "]: " + e.what());
    }
  }
}

// The result points into the vector, so adding fields afterwards may invalidate it. FindMethod has
// the same limit.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  // The map is keyed by std::string with the default hash, so the view has to be copied for the
  // lookup. Entries of an unordered_map stay in place as others are added, so the returned pointer
  // survives later registrations.
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : &it->second;
}

// A whole number returns before the table is consulted, so it works even for an unregistered
// enumeration. 2.0 is held as a double and ends in an error.
int Registry::EnumValue(std::type_index type, const Json& v) const {
  // A number passes as it is (the game checks its own ranges), unless it would wrap.
  if (v.is_number_integer() && v.get<double>() >= INT_MIN && v.get<double>() <= INT_MAX) return v.get<int>();
  auto it = enums_.find(type);
  if (it == enums_.end()) throw FieldError("enumeration is not registered");
  std::vector<std::string> names;
  for (const auto& [name, value] : it->second) {
    if (v.is_string() && name == v.get_ref<const std::string&>()) return value;
    names.push_back(name);
  }
  throw FieldError("expected one of " + JoinNames(names) + ", got " + Describe(v));
}

// ---- hooks

namespace {

// Returns the variant alternative that ConvertArg later takes out for the same kind; the two must
// agree, since std::get throws on a mismatch. Null is allowed for object and component arguments,
// where it gives an empty Ref.
Arg ReadArg(const Json& entry, ArgKind kind, const std::string& argType, const RefResolver& r) {
  if (kind == ArgKind::None) {
    if (entry.contains("arg")) throw FieldError("method takes no argument");
    return std::monostate{};
  }
  // Must come before the lookup below: operator[] on a const object with an absent key is
  // undefined.
  if (!entry.contains("arg")) throw FieldError("missing \"arg\"");
  const Json& a = entry["arg"];
  switch (kind) {
    case ArgKind::Number:
      if (!a.is_number()) throw FieldError("arg: expected a number, got " + Describe(a));
      return a.get<double>();
    case ArgKind::Bool:
      if (!a.is_boolean()) throw FieldError("arg: expected true or false, got " + Describe(a));
      return a.get<bool>();
    case ArgKind::String:
      if (!a.is_string()) throw FieldError("arg: expected a string, got " + Describe(a));
      return a.get<std::string>();
    case ArgKind::Object:
      if (a.is_null()) return Ref<Object>();
      return Ref<Object>(ResolveRef<Object>(a, r));
    case ArgKind::Component: {
      if (a.is_null()) return Ref<Component>();
      RefSpec spec = ParseRef(a);
      Object* o = r.FindObject(spec.id);
      if (!o) throw FieldError("arg: no object with id " + Quote(spec.id));
      Component* c = FindComponentByTypeName(*o, spec.type.empty() ? argType : spec.type);
      // A bare "@id" for a Transform argument falls back to the object's transform() when the
      // search by name finds none.
      if (!c && spec.type.empty() && argType == "Transform") c = &o->transform();
      if (!c)
        throw FieldError("arg: object " + Quote(spec.id) + " has no " +
                         (spec.type.empty() ? argType : Quote(spec.type)));
      return Ref<Component>(c);
    }
    case ArgKind::None:
      break;
  }
  return std::monostate{};
}

}  // namespace

EventHook::Callback BindHookEntry(const Json& entry, const RefResolver& r) {
  if (!entry.is_object()) throw FieldError("expected a hook entry {\"target\", \"method\"}, got " + Describe(entry));
  // Unknown keys are refused, so a misspelt "arg" is reported instead of ignored.
  for (auto& [key, value] : entry.items())
    if (key != "target" && key != "method" && key != "arg") throw FieldError("unknown hook entry field " + Quote(key));
  if (!entry.contains("target")) throw FieldError("missing \"target\"");
  if (!entry.contains("method") || !entry["method"].is_string()) throw FieldError("missing \"method\"");
  const std::string method = entry["method"].get<std::string>();
  RefSpec spec = ParseRef(entry["target"]);
  Object* o = r.FindObject(spec.id);
  if (!o) throw FieldError("no object with id " + Quote(spec.id));

  // Methods of the scene object itself.
  if (spec.type.empty() && method == "SetActive") {
    Arg arg = ReadArg(entry, ArgKind::Bool, "", r);
    bool value = std::get<bool>(arg);
    Ref<Object> target(o);
    return [target, value] {
      if (Object* t = target.Get()) t->SetActive(value);
    };
  }

  // A component method: the named component, or the first component that has it.
  Component* c = nullptr;
  const MethodInfo* info = nullptr;
  // Components whose type is not registered are passed over, and so are those without the method,
  // so the search can reach a later component.
  for (const auto& owned : o->components()) {
    if (!spec.type.empty() && owned->TypeName() != spec.type) continue;
    const TypeInfo* type = r.registry().Find(owned->TypeName());
    if (!type) continue;
    if (const MethodInfo* m = type->FindMethod(method)) {
      c = owned.get();
      info = m;
      break;
    }
  }
  if (!info) {
    // Separates a named component that is absent from one that is there but lacks the method.
    if (!spec.type.empty() && !FindComponentByTypeName(*o, spec.type))
      throw FieldError("object " + Quote(spec.id) + " has no " + Quote(spec.type));
    throw FieldError("unknown method " + Quote(method) + " on " +
                     (spec.type.empty() ? "object " + Quote(spec.id) : spec.type));
  }
  // The argument is read last because the method found decides its kind.
  Arg arg = ReadArg(entry, info->arg, info->argType, r);
  // Keeps the later cast to the parameter's type defined: for an int parameter, 3e9 is above
  // 2147483647 and is refused. Other kinds skip the test because get_if returns null.
  if (const double* n = std::get_if<double>(&arg); n && (*n < info->argMin || *n > info->argMax))
    throw FieldError("arg: number out of range, got " + Describe(entry["arg"]));
  Ref<Component> target(c);
  // Copied, so that the callback does not depend on the registry entry.
  auto call = info->call;
  return [target, call, arg] {
    if (Component* t = target.Get()) call(*t, arg);
  };
}

}  // namespace engine
