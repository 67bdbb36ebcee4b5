#pragma once
// The type registry: every component class that scene files may name registers its type
// name, constructor, scene fields and bindable methods in a static Bind(Registry&) next to
// the class. One explicit list per layer calls them (register_*.cpp).
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/event_hook.hpp"
#include "engine/core/object.hpp"
#include "engine/core/quote.hpp"
#include "engine/core/ref.hpp"

namespace engine {

using Json = nlohmann::ordered_json;
class Registry;

// A scene file (or scripted input) that is wrong; the message names file, object,
// component and field.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by a field codec; the loader prefixes where it happened.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An argument for a bound method or hook entry.
using Arg = std::variant<std::monostate, double, bool, std::string, Ref<Object>, Ref<Component>>;

// Resolves "@id" and "@id:Type" while fields are applied.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual Object* FindObject(std::string_view id) const = 0;
  const Registry& registry() const { return *registry_; }
  explicit RefResolver(const Registry& r) : registry_(&r) {}

 private:
  const Registry* registry_;
};

std::string Describe(const Json& value);                       // `"fast"`, `12`, `an array`...
std::string JoinNames(const std::vector<std::string>& names);  // "Walk, Run"
// A number as error messages show it: 0.3, 180, 1e-07.
std::string NumberText(double value);

// ---- references

struct RefSpec {
  std::string id;
  std::string type;  // empty: the object itself or its first component of the field's type
};
RefSpec ParseRef(const Json& value);  // throws FieldError unless "@id" or "@id:Type"
Component* FindComponentByTypeName(const Object& o, std::string_view typeName);

// What messages call a referenced type: its scene type name, or for a base that scenes refer
// to but never name as a type (Collider: any box, sphere or capsule) its kind.
template <class T>
std::string_view TypeNameOf() {
  if constexpr (std::is_same_v<T, Object>)
    return "object";
  else if constexpr (requires { T::kKindName; })
    return T::kKindName;
  else
    return T::kTypeName;
}

// The target of a reference of type T, or throws FieldError.
template <class T>
T* ResolveRef(const Json& value, const RefResolver& resolver) {
  RefSpec spec = ParseRef(value);
  Object* o = resolver.FindObject(spec.id);
  if (!o) throw FieldError("no object with id " + Quote(spec.id));
  if constexpr (std::is_same_v<T, Object>) {
    if (spec.type.empty()) return o;
  }
  Component* c = nullptr;
  if (!spec.type.empty()) {
    c = FindComponentByTypeName(*o, spec.type);
    if (!c) throw FieldError("object " + Quote(spec.id) + " has no " + Quote(spec.type));
  }
  if constexpr (std::is_same_v<T, Object>) {
    throw FieldError("expected a reference to an object, got a component");
  } else if constexpr (std::is_same_v<T, Component>) {
    if (c) return c;
    // Bare "@id" for any component: the first one after the transform.
    for (const auto& owned : o->components())
      if (!dynamic_cast<Transform*>(owned.get())) return owned.get();
    throw FieldError("object " + Quote(spec.id) + " has no components");
  } else {
    if (c) {
      if (auto* t = dynamic_cast<T*>(c)) return t;
      throw FieldError(spec.type + " is not a " + std::string(TypeNameOf<T>()));
    }
    if (auto* t = o->GetComponent<T>()) return t;
    throw FieldError("object " + Quote(spec.id) + " has no " + std::string(TypeNameOf<T>()));
  }
}

// ---- field codecs: JSON -> field value

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

void ReadField(const Json& v, bool& out, const RefResolver&);
void ReadField(const Json& v, int& out, const RefResolver&);
void ReadField(const Json& v, float& out, const RefResolver&);
void ReadField(const Json& v, double& out, const RefResolver&);
void ReadField(const Json& v, std::string& out, const RefResolver&);
void ReadField(const Json& v, Vec2& out, const RefResolver&);
void ReadField(const Json& v, Vec3& out, const RefResolver&);
void ReadField(const Json& v, Vec4& out, const RefResolver&);
void ReadField(const Json& v, EventHook& out, const RefResolver&);

template <class T>
void ReadField(const Json& v, Ref<T>& out, const RefResolver& r) {
  out = v.is_null() ? Ref<T>() : Ref<T>(ResolveRef<T>(v, r));
}

template <class T>
void ReadField(const Json& v, std::vector<T>& out, const RefResolver& r) {
  if (!v.is_array()) throw FieldError("expected an array, got " + Describe(v));
  out.clear();
  for (size_t i = 0; i < v.size(); ++i) {
    try {
      ReadField(v[i], out.emplace_back(), r);
    } catch (const FieldError& e) {
      throw FieldError("[" + std::to_string(i) + "]: " + e.what());
    }
  }
}

// Enumerations: by member name (as the registry knows them) or by number.
template <class E>
requires std::is_enum_v<E>
void ReadField(const Json& v, E& out, const RefResolver& r);

// ---- type information

struct FieldInfo {
  std::string name;
  bool required = false;
  bool isReference = false;
  std::function<void(Component&, const Json&, const RefResolver&)> read;
  std::function<bool(const Component&)> isEmpty;  // references: nothing resolved
};

enum class ArgKind { None, Number, Bool, String, Object, Component };

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::string argType;  // for Component args: the component type wanted
  std::function<void(Component&, const Arg&)> call;
  // Number args: what the parameter's type holds, since converting a double beyond it is undefined.
  double argMin = 0, argMax = 0;
};

struct TypeInfo {
  std::string name;
  std::function<Component&(Object&)> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  const FieldInfo* FindField(std::string_view n) const;
  const MethodInfo* FindMethod(std::string_view n) const;
};

template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_arithmetic_v<D> || std::is_enum_v<D>)
    return ArgKind::Number;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return ArgKind::String;
  else if constexpr (std::is_same_v<D, Object*> || std::is_same_v<D, Ref<Object>>)
    return ArgKind::Object;
  else
    return ArgKind::Component;
}

template <class P>
struct PointeeOf {
  using type = P;
};
template <class P>
struct PointeeOf<P*> {
  using type = P;
};
template <class P>
struct PointeeOf<Ref<P>> {
  using type = P;
};

// Converts a checked Arg to a method parameter.
template <class A>
std::decay_t<A> ConvertArg(const Arg& arg) {
  using D = std::decay_t<A>;
  constexpr ArgKind kind = ArgKindOf<A>();
  if constexpr (kind == ArgKind::Bool)
    return std::get<bool>(arg);
  else if constexpr (kind == ArgKind::Number)
    return static_cast<D>(std::get<double>(arg));
  else if constexpr (kind == ArgKind::String)
    return D(std::get<std::string>(arg));
  else if constexpr (kind == ArgKind::Object) {
    Object* o = std::get<Ref<Object>>(arg).Get();
    if constexpr (std::is_pointer_v<D>)
      return o;
    else
      return Ref<Object>(o);
  } else {
    using P = typename PointeeOf<D>::type;
    P* p = dynamic_cast<P*>(std::get<Ref<Component>>(arg).Get());
    if constexpr (std::is_pointer_v<D>)
      return p;
    else
      return Ref<P>(p);
  }
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A scene field that may be left out (the constructor's default stays).
  template <class F>
  TypeBuilder& Field(std::string name, F T::*member) {
    return Add(std::move(name), member, false);
  }
  // A scene field that must be given; a reference must also resolve to something.
  template <class F>
  TypeBuilder& Required(std::string name, F T::*member) {
    return Add(std::move(name), member, true);
  }

  TypeBuilder& Method(std::string name, void (T::*fn)()) {
    info_.methods.push_back(
        {std::move(name), ArgKind::None, "", [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A>
  TypeBuilder& Method(std::string name, void (T::*fn)(A)) {
    std::string argType;
    if constexpr (ArgKindOf<A>() == ArgKind::Component)
      argType = std::string(TypeNameOf<typename PointeeOf<std::decay_t<A>>::type>());
    MethodInfo& m = info_.methods.emplace_back(
        MethodInfo{std::move(name), ArgKindOf<A>(), argType,
                   [fn](Component& c, const Arg& arg) { (static_cast<T&>(c).*fn)(ConvertArg<A>(arg)); }});
    if constexpr (ArgKindOf<A>() == ArgKind::Number) {
      using D = std::decay_t<A>;
      using N = typename std::conditional_t<std::is_enum_v<D>, std::underlying_type<D>, std::type_identity<D>>::type;
      m.argMin = static_cast<double>(std::numeric_limits<N>::lowest());
      m.argMax = static_cast<double>(std::numeric_limits<N>::max());
    }
    return *this;
  }

 private:
  template <class F>
  TypeBuilder& Add(std::string name, F T::*member, bool required) {
    FieldInfo f;
    f.name = std::move(name);
    f.required = required;
    f.isReference = IsRef<F>::value;
    f.read = [member](Component& c, const Json& v, const RefResolver& r) {
      ReadField(v, static_cast<T&>(c).*member, r);
    };
    if constexpr (IsRef<F>::value)
      f.isEmpty = [member](const Component& c) { return !(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  TypeInfo& info_;
};

class Registry {
 public:
  // Registers T under T::kTypeName; later calls on the builder add fields and methods.
  // A second registration of the same name is a wiring mistake, never an override.
  template <class T>
  TypeBuilder<T> Type() {
    auto [it, added] = types_.try_emplace(std::string(T::kTypeName));
    if (!added) throw std::logic_error("component type " + Quote(T::kTypeName) + " is registered twice");
    TypeInfo& info = it->second;
    info.name = std::string(T::kTypeName);
    info.create = [](Object& o) -> Component& { return o.AddComponent<T>(); };
    return TypeBuilder<T>(info);
  }
  // Member names of an enumeration, in value order from `first`. Every type that uses a shared
  // enumeration may register it; only a registration that differs is a mistake.
  template <class E>
  void Enum(std::vector<std::string> names, int first = 0) {
    std::vector<std::pair<std::string, int>> table;
    for (size_t i = 0; i < names.size(); ++i) table.push_back({names[i], first + static_cast<int>(i)});
    auto [it, added] = enums_.try_emplace(std::type_index(typeid(E)), table);
    if (!added && it->second != table)
      throw std::logic_error("enumeration {" + JoinNames(names) + "} is registered twice with different members");
  }
  const TypeInfo* Find(std::string_view name) const;
  // The value of enumeration E's member `name`; throws FieldError if unknown.
  int EnumValue(std::type_index type, const Json& v) const;

 private:
  std::unordered_map<std::string, TypeInfo> types_;
  std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enums_;
};

template <class E>
requires std::is_enum_v<E>
void ReadField(const Json& v, E& out, const RefResolver& r) {
  out = static_cast<E>(r.registry().EnumValue(std::type_index(typeid(E)), v));
}

// ---- event hook entries and method calls

// Parses one hook entry ({"target": "@id[:Type]", "method": "...", "arg": ...}) into a
// callback; the target is held weakly and skipped once destroyed. Throws FieldError.
EventHook::Callback BindHookEntry(const Json& entry, const RefResolver& resolver);

}  // namespace engine
