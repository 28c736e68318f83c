#pragma once
// Type descriptions: what the bindings export writes for the pages. Every described type is
// registered once in a TypeRegistry under its identity (module path and name); uses elsewhere are
// references to it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zq_json/traits.hpp"
#include "zq_json/uuid.hpp"
#include "zq_json/values.hpp"

namespace zq_json {

enum class Primitive { Bool, String, U8, U16, U32, I32, I64, F64 };

struct FieldDescription;
struct VariantDescription;

struct TypeExpression {
    enum class Kind {
        Primitive,
        PlainNumber,  // unsigned 64-bit values travel and are exported as plain JSON numbers
        List,
        Map,
        Nullable,
        Record,
        Enumeration,
        Reference,
        Channel,
        Any,
    };
    Kind kind = Kind::Any;
    Primitive primitive = Primitive::Bool;
    // List: element; Map: key, value; Nullable: inner; Channel: message type.
    std::vector<TypeExpression> items;
    std::vector<FieldDescription> fields;      // Record
    std::vector<VariantDescription> variants;  // Enumeration
    std::string identity;                      // Reference

    static TypeExpression primitive_of(Primitive p);
    // Two overloads rather than a default argument: a default `{}` here would need the field and
    // variant records complete before they are declared.
    static TypeExpression of(Kind kind);
    static TypeExpression of(Kind kind, std::vector<TypeExpression> items);
    static TypeExpression reference(std::string identity);
    friend bool operator==(const TypeExpression&, const TypeExpression&);
};

struct FieldDescription {
    std::string name;  // source name (snake_case)
    TypeExpression type;
    std::string doc;
    bool plain_number_override = false;
    friend bool operator==(const FieldDescription&, const FieldDescription&) = default;
};

struct VariantDescription {
    enum class Payload { Unit, Unnamed, Named };
    std::string name;  // source name (PascalCase)
    std::string doc;
    Payload payload = Payload::Unit;
    std::optional<TypeExpression> unnamed;  // Payload::Unnamed
    std::vector<FieldDescription> fields;   // Payload::Named
    Rename rename_fields = Rename::None;    // this variant's own field rule
    friend bool operator==(const VariantDescription&, const VariantDescription&) = default;
};

inline TypeExpression TypeExpression::primitive_of(Primitive p) {
    TypeExpression t;
    t.kind = Kind::Primitive;
    t.primitive = p;
    return t;
}
inline TypeExpression TypeExpression::of(Kind kind) {
    return of(kind, {});
}
inline TypeExpression TypeExpression::of(Kind kind, std::vector<TypeExpression> items) {
    TypeExpression t;
    t.kind = kind;
    t.items = std::move(items);
    return t;
}
inline TypeExpression TypeExpression::reference(std::string identity) {
    TypeExpression t;
    t.kind = Kind::Reference;
    t.identity = std::move(identity);
    return t;
}

inline bool operator==(const TypeExpression& a, const TypeExpression& b) {
    return a.kind == b.kind && a.primitive == b.primitive && a.items == b.items &&
           a.fields == b.fields && a.variants == b.variants && a.identity == b.identity;
}

struct NamedTypeDescription {
    std::string identity;  // module path + "::" + name
    std::string name;
    std::string module_path;
    std::string doc;
    std::string declared_in;
    TypeExpression definition;
    Rename rename = Rename::None;  // for writing and for reading alike
    Rename rename_variant_fields = Rename::None;
    std::string tag;
    std::string content;
    bool untagged = false;
    friend bool operator==(const NamedTypeDescription&, const NamedTypeDescription&) = default;
};

class TypeRegistry {
  public:
    bool contains(const std::string& identity) const { return types_.contains(identity); }
    const NamedTypeDescription* find(const std::string& identity) const;
    // First registration wins; the slot is reserved before the definition is built so that a type
    // reached again while it is being described is only referred to.
    bool reserve(const std::string& identity);
    void define(NamedTypeDescription description);
    // In registration order.
    const std::vector<std::string>& order() const { return order_; }
    std::size_t size() const { return order_.size(); }
    const std::map<std::string, NamedTypeDescription>& types() const { return types_; }
    friend bool operator==(const TypeRegistry&, const TypeRegistry&) = default;

  private:
    std::map<std::string, NamedTypeDescription> types_;
    std::vector<std::string> order_;
};

template <class T>
TypeExpression describe_type(TypeRegistry& registry);

namespace detail {

inline std::string member_doc(std::span<const MemberDoc> docs, std::string_view member) {
    for (const auto& d : docs)
        if (d.member == member) return std::string(d.text);
    return {};
}

template <class T>
inline constexpr bool is_std_vector_v = false;
template <class T>
inline constexpr bool is_std_vector_v<std::vector<T>> = true;
template <class T>
inline constexpr bool is_string_map_v = false;
template <class V>
inline constexpr bool is_string_map_v<std::map<std::string, V>> = true;
template <class V>
inline constexpr bool is_string_map_v<std::unordered_map<std::string, V>> = true;
template <class T>
inline constexpr bool is_channel_v = false;
template <class T>
inline constexpr bool is_channel_v<Channel<T>> = true;

template <class S>
std::vector<FieldDescription> describe_fields(TypeRegistry& registry,
                                              std::span<const MemberDoc> docs) {
    std::vector<FieldDescription> fields;
    boost::mp11::mp_for_each<boost::describe::describe_members<S, boost::describe::mod_public>>(
        [&](auto d) {
            using M = std::remove_cvref_t<decltype(std::declval<S&>().*d.pointer)>;
            FieldDescription f;
            f.name = d.name;
            f.type = describe_type<M>(registry);
            f.doc = member_doc(docs, d.name);
            f.plain_number_override =
                std::is_same_v<M, std::uint64_t> || std::is_same_v<M, std::optional<std::uint64_t>>;
            fields.push_back(std::move(f));
        });
    return fields;
}

template <class T>
TypeExpression define_type(TypeRegistry& registry) {
    using tr = described<T>;
    TypeExpression def;
    if constexpr (DescribedRecord<T>) {
        def.kind = TypeExpression::Kind::Record;
        def.fields = describe_fields<T>(registry, tr::member_docs);
    } else if constexpr (DescribedUnitEnum<T>) {
        def.kind = TypeExpression::Kind::Enumeration;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto d) {
            VariantDescription v;
            v.name = d.name;
            v.doc = member_doc(tr::member_docs, d.name);
            def.variants.push_back(std::move(v));
        });
    } else if constexpr (DescribedDataEnum<T>) {
        def.kind = TypeExpression::Kind::Enumeration;
        using V = typename T::variant_type;
        boost::mp11::mp_for_each<boost::mp11::mp_iota_c<std::variant_size_v<V>>>([&](auto I) {
            using A = std::variant_alternative_t<I, V>;
            using vt = described_variant<A>;
            VariantDescription v;
            v.name = vt::name;
            v.doc = std::string(vt::doc);
            v.rename_fields = vt::rename_fields;
            auto fields = describe_fields<A>(registry, {});
            if (fields.empty()) {
                v.payload = VariantDescription::Payload::Unit;
            } else if (vt::newtype) {
                v.payload = VariantDescription::Payload::Unnamed;
                v.unnamed = fields.front().type;
            } else {
                v.payload = VariantDescription::Payload::Named;
                v.fields = std::move(fields);
            }
            def.variants.push_back(std::move(v));
        });
    }
    return def;
}

}  // namespace detail

template <class T>
requires Described<T> std::string type_identity() {
    return std::string(described<T>::module) + "::" + std::string(described<T>::name);
}

// The reference operation of a described type: registers it (definition first time only) and
// returns a reference to it.
template <class T>
requires Described<T> TypeExpression describe_named(TypeRegistry& registry) {
    using tr = described<T>;
    std::string id = type_identity<T>();
    if (registry.reserve(id)) {
        NamedTypeDescription d;
        d.identity = id;
        d.name = tr::name;
        d.module_path = tr::module;
        d.doc = tr::doc;
        d.declared_in = tr::declared_in;
        d.rename = tr::rename;
        d.rename_variant_fields = tr::rename_variant_fields;
        d.tag = tr::tag;
        d.content = tr::content;
        d.untagged = tr::untagged;
        d.definition = detail::define_type<T>(registry);
        registry.define(std::move(d));
    }
    return TypeExpression::reference(id);
}

template <class T>
TypeExpression describe_type(TypeRegistry& registry) {
    using K = TypeExpression::Kind;
    if constexpr (is_optional_v<T>) {
        return TypeExpression::of(K::Nullable, {describe_type<typename T::value_type>(registry)});
    } else if constexpr (std::is_same_v<T, bool>) {
        return TypeExpression::primitive_of(Primitive::Bool);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Uuid>) {
        return TypeExpression::primitive_of(Primitive::String);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        return TypeExpression::primitive_of(Primitive::U8);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return TypeExpression::primitive_of(Primitive::U16);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return TypeExpression::primitive_of(Primitive::U32);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return TypeExpression::of(K::PlainNumber);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return TypeExpression::primitive_of(Primitive::I32);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return TypeExpression::primitive_of(Primitive::I64);
    } else if constexpr (std::is_same_v<T, double>) {
        return TypeExpression::primitive_of(Primitive::F64);
    } else if constexpr (detail::is_std_vector_v<T>) {
        return TypeExpression::of(K::List, {describe_type<typename T::value_type>(registry)});
    } else if constexpr (detail::is_string_map_v<T>) {
        return TypeExpression::of(K::Map, {TypeExpression::primitive_of(Primitive::String),
                                           describe_type<typename T::mapped_type>(registry)});
    } else if constexpr (detail::is_channel_v<T>) {
        return TypeExpression::of(K::Channel, {describe_type<typename T::message_type>(registry)});
    } else if constexpr (Described<T>) {
        return describe_named<T>(registry);
    } else {
        return TypeExpression::of(K::Any);
    }
}

}  // namespace zq_json
