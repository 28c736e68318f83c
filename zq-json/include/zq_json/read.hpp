#pragma once
// Strict generic reading of described types:
// - unknown members are ignored; a missing required member fails ("missing field `x`"), as does a
//   member given twice ("duplicate field `x`") when the input came through parse_document;
// - optional members may be absent or null; a defaulted member keeps its default only when absent;
// - an enumeration text outside its list fails, listing the accepted names;
// - a value of the wrong JSON type fails ("invalid type: string, expected a boolean");
// - a failure of a member's value names where it happened ("… at `request.passphrase`").
// A reason names kinds, fields and expected types, never the value that was read: the values are
// the caller's data (a passphrase, clipboard text) and reasons end up in replies and logs.
// - unsigned counters reject negative, fractional and exponent forms.

#include <algorithm>
#include <boost/json.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <zq/result.hpp>

#include "zq_json/document.hpp"
#include "zq_json/rename.hpp"
#include "zq_json/traits.hpp"
#include "zq_json/uuid.hpp"
#include "zq_json/values.hpp"

namespace zq_json {

namespace detail {

// Reading failures unwind through the recursive readers as this exception and are turned into a
// result value at the public entry points; they never leave this header's functions.
struct ReadFailure {
    std::string reason;
    // Where it happened, innermost first: member names, and "[i]" for sequence elements.
    std::vector<std::string> path;
    // The reason names the member itself ("missing field `x`"): no location is added.
    bool names_field = false;
};

[[noreturn]] inline void fail_field(std::string reason) {
    throw ReadFailure{std::move(reason), {}, true};
}

// The reason with its location, as the public entry points give it.
std::string failure_text(ReadFailure&& failure);

// Runs `read`, adding `segment` to the location of a failure that passes through.
template <class F>
decltype(auto) within(std::string_view segment, F&& read) {
    try {
        return read();
    } catch (ReadFailure& f) {
        f.path.emplace_back(segment);
        throw;
    }
}

[[noreturn]] inline void fail_read(std::string reason) {
    throw ReadFailure{std::move(reason)};
}

std::string unexpected(const boost::json::value& v);
[[noreturn]] void fail_type(const boost::json::value& v, std::string_view expected);
std::string expected_names(const std::vector<std::string>& names);

class ReadContext {
  public:
    explicit ReadContext(const std::vector<std::string>* repeated) : repeated_(repeated) {}

    bool tracking() const { return repeated_ != nullptr && !repeated_->empty(); }
    // Whether `key` was given more than once in the object at the current path.
    bool repeated(std::string_view key) const;

    struct Scope {
        ReadContext* ctx;
        std::size_t size;
        ~Scope() {
            if (ctx) ctx->path_.resize(size);
        }
    };
    Scope enter(std::string_view token) {
        if (!tracking()) return Scope{nullptr, 0};
        std::size_t size = path_.size();
        append_pointer_token(path_, token);
        return Scope{this, size};
    }

  private:
    const std::vector<std::string>* repeated_;
    std::string path_;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_string_map : std::false_type {};
template <class V>
struct is_string_map<std::map<std::string, V>> : std::true_type {};
template <class V>
struct is_string_map<std::unordered_map<std::string, V>> : std::true_type {};
template <class T>
struct is_channel : std::false_type {};
template <class T>
struct is_channel<Channel<T>> : std::true_type {};

template <class T>
T read_value(const boost::json::value& v, ReadContext& ctx);

template <class U>
U read_unsigned(const boost::json::value& v, std::string_view expected) {
    std::uint64_t n = 0;
    if (v.is_uint64()) {
        n = v.get_uint64();
    } else if (v.is_int64()) {
        if (v.get_int64() < 0)
            fail_read("invalid value: " + unexpected(v) + ", expected " + std::string(expected));
        n = static_cast<std::uint64_t>(v.get_int64());
    } else {
        fail_type(v, expected);
    }
    if (n > std::numeric_limits<U>::max()) {
        fail_read("invalid value: " + unexpected(v) + ", expected " + std::string(expected));
    }
    return static_cast<U>(n);
}

template <class U>
U read_signed(const boost::json::value& v, std::string_view expected) {
    std::int64_t n = 0;
    if (v.is_int64()) {
        n = v.get_int64();
    } else if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
        n = static_cast<std::int64_t>(v.get_uint64());
    } else if (v.is_uint64()) {
        fail_read("invalid value: " + unexpected(v) + ", expected " + std::string(expected));
    } else {
        fail_type(v, expected);
    }
    if (n > std::numeric_limits<U>::max() || n < std::numeric_limits<U>::min()) {
        fail_read("invalid value: " + unexpected(v) + ", expected " + std::string(expected));
    }
    return static_cast<U>(n);
}

template <class E>
std::vector<std::string> unit_variant_names() {
    std::vector<std::string> names;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>(
        [&](auto d) { names.push_back(rename_variant(described<E>::rename, d.name)); });
    return names;
}

template <class E>
E read_unit_enum_name(const boost::json::value& v, std::string_view text) {
    std::optional<E> found;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto d) {
        if (!found && rename_variant(described<E>::rename, d.name) == text) found = d.value;
    });
    if (!found) {
        fail_read("unknown variant, expected " + expected_names(unit_variant_names<E>()));
    }
    return *found;
}

template <class E>
E read_unit_enum(const boost::json::value& v, ReadContext& ctx) {
    using tr = described<E>;
    if constexpr (!tr::tag.empty()) {
        // Written as an object holding only the tag member.
        if (!v.is_object())
            fail_type(v, std::string("internally tagged enum ") + std::string(tr::name));
        const auto& obj = v.as_object();
        auto it = obj.find(tr::tag);
        if (it == obj.end()) fail_field("missing field `" + std::string(tr::tag) + "`");
        if (ctx.repeated(tr::tag)) fail_field("duplicate field `" + std::string(tr::tag) + "`");
        if (!it->value().is_string()) fail_type(it->value(), "variant identifier");
        const auto& s = it->value().get_string();
        return read_unit_enum_name<E>(v, std::string_view(s.data(), s.size()));
    } else {
        if (v.is_string()) {
            const auto& s = v.get_string();
            return read_unit_enum_name<E>(v, std::string_view(s.data(), s.size()));
        }
        if constexpr (tr::accept_unit_object) {
            if (v.is_object() && v.as_object().size() == 1) {
                const auto& kv = *v.as_object().begin();
                E e = read_unit_enum_name<E>(v, std::string_view(kv.key().data(), kv.key().size()));
                if (!kv.value().is_null()) fail_type(kv.value(), "unit variant");
                return e;
            }
        }
        fail_type(v, std::string("enum ") + std::string(tr::name));
    }
}

// Reads the described members of S from an object, renaming by `rule`. Other members (an
// enclosing enumeration's tag among them) are not looked at.
template <class S>
S read_fields_object(const boost::json::object& obj, ReadContext& ctx, Rename rule,
                     std::span<const std::string_view> defaulted) {
    S out{};
    boost::mp11::mp_for_each<boost::describe::describe_members<S, boost::describe::mod_public>>(
        [&](auto d) {
            using M = std::remove_cvref_t<decltype(out.*d.pointer)>;
            std::string key = rename_field(rule, d.name);
            auto it = obj.find(key);
            if (it == obj.end()) {
                if constexpr (is_optional<M>::value) {
                    out.*d.pointer = std::nullopt;
                } else {
                    if (!lists(defaulted, d.name)) fail_field("missing field `" + key + "`");
                }
                return;
            }
            if (ctx.repeated(key)) fail_field("duplicate field `" + key + "`");
            auto scope = ctx.enter(key);
            out.*d.pointer = within(key, [&] { return read_value<M>(it->value(), ctx); });
        });
    return out;
}

template <class S>
constexpr std::size_t member_count() {
    return boost::mp11::mp_size<
        boost::describe::describe_members<S, boost::describe::mod_public>>::value;
}

template <class S>
S read_fields_array(const boost::json::array& arr, ReadContext& ctx, std::string_view what) {
    constexpr std::size_t n = member_count<S>();
    if (arr.size() != n) {
        fail_read("invalid length " + std::to_string(arr.size()) + ", expected " +
                  std::string(what) + " with " + std::to_string(n) +
                  (n == 1 ? " element" : " elements"));
    }
    S out{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<boost::describe::describe_members<S, boost::describe::mod_public>>(
        [&](auto d) {
            using M = std::remove_cvref_t<decltype(out.*d.pointer)>;
            auto scope = ctx.enter(std::to_string(i));
            out.*d.pointer =
                within("[" + std::to_string(i) + "]", [&] { return read_value<M>(arr[i], ctx); });
            ++i;
        });
    return out;
}

template <class T>
T read_record(const boost::json::value& v, ReadContext& ctx) {
    using tr = described<T>;
    std::string what = "struct " + std::string(tr::name);
    if (v.is_object()) return read_fields_object<T>(v.as_object(), ctx, tr::rename, tr::defaulted);
    if constexpr (tr::accept_array) {
        if (v.is_array()) return read_fields_array<T>(v.as_array(), ctx, what);
    }
    fail_type(v, what);
}

template <class A>
std::string variant_json_name(Rename rule) {
    return rename_variant(rule, described_variant<A>::name);
}

template <class T, class A>
Rename variant_field_rule() {
    if constexpr (described_variant<A>::rename_fields != Rename::None) {
        return described_variant<A>::rename_fields;
    } else {
        return described<T>::rename_variant_fields;
    }
}

// The payload of variant A taken from `v` (the whole object for internally tagged variants, the
// content member's value for adjacently tagged ones, the value itself when untagged).
template <class T, class A>
A read_variant_payload(const boost::json::value* v, ReadContext& ctx, bool internally_tagged) {
    using vt = described_variant<A>;
    constexpr std::size_t n = member_count<A>();
    if constexpr (n == 0) {
        return A{};
    } else if constexpr (vt::newtype) {
        static_assert(n == 1, "a newtype variant has exactly one field");
        if (!v) fail_field("missing field `" + std::string(described<T>::content) + "`");
        A out{};
        boost::mp11::mp_for_each<boost::describe::describe_members<A, boost::describe::mod_public>>(
            [&](auto d) {
                using M = std::remove_cvref_t<decltype(out.*d.pointer)>;
                out.*d.pointer = read_value<M>(*v, ctx);
            });
        return out;
    } else {
        if (!v) fail_field("missing field `" + std::string(described<T>::content) + "`");
        std::string what =
            "struct variant " + std::string(described<T>::name) + "::" + std::string(vt::name);
        if (v->is_object())
            return read_fields_object<A>(v->as_object(), ctx, variant_field_rule<T, A>(), {});
        if (!internally_tagged && v->is_array())
            return read_fields_array<A>(v->as_array(), ctx, what);
        fail_type(*v, what);
    }
}

template <class T>
T read_data_enum(const boost::json::value& v, ReadContext& ctx) {
    using tr = described<T>;
    using V = typename T::variant_type;
    if constexpr (tr::untagged) {
        std::optional<T> found;
        boost::mp11::mp_for_each<boost::mp11::mp_iota_c<std::variant_size_v<V>>>([&](auto I) {
            if (found) return;
            using A = std::variant_alternative_t<I, V>;
            try {
                ReadContext inner(nullptr);
                found = T{V(std::in_place_index<I>, read_variant_payload<T, A>(&v, inner, false))};
            } catch (const ReadFailure&) {
            }
        });
        if (!found)
            fail_read("data did not match any variant of untagged enum " + std::string(tr::name));
        return *found;
    } else {
        static_assert(!tr::tag.empty(), "externally tagged data enumerations are not supported");
        std::string what =
            (tr::content.empty() ? "internally tagged enum " : "adjacently tagged enum ") +
            std::string(tr::name);
        if (!v.is_object()) fail_type(v, what);
        const auto& obj = v.as_object();
        auto tag_it = obj.find(tr::tag);
        if (tag_it == obj.end()) fail_field("missing field `" + std::string(tr::tag) + "`");
        if (ctx.repeated(tr::tag)) fail_field("duplicate field `" + std::string(tr::tag) + "`");
        if (!tag_it->value().is_string()) fail_type(tag_it->value(), "variant identifier");
        std::string_view name(tag_it->value().get_string().data(),
                              tag_it->value().get_string().size());
        std::optional<T> found;
        std::vector<std::string> names;
        boost::mp11::mp_for_each<boost::mp11::mp_iota_c<std::variant_size_v<V>>>([&](auto I) {
            using A = std::variant_alternative_t<I, V>;
            std::string json_name = variant_json_name<A>(tr::rename);
            names.push_back(json_name);
            if (found || json_name != name) return;
            if constexpr (tr::content.empty()) {
                found = T{V(std::in_place_index<I>, read_variant_payload<T, A>(&v, ctx, true))};
            } else {
                auto c = obj.find(tr::content);
                if (c != obj.end() && ctx.repeated(tr::content))
                    fail_field("duplicate field `" + std::string(tr::content) + "`");
                const boost::json::value* payload = c == obj.end() ? nullptr : &c->value();
                if (member_count<A>() == 0) payload = nullptr;  // unit: content absent or ignored
                auto scope = ctx.enter(tr::content);
                found =
                    T{V(std::in_place_index<I>, read_variant_payload<T, A>(payload, ctx, false))};
            }
        });
        if (!found) fail_read("unknown variant, expected " + expected_names(names));
        return *found;
    }
}

template <class T>
T read_value(const boost::json::value& v, ReadContext& ctx) {
    if constexpr (is_optional<T>::value) {
        if (v.is_null()) return std::nullopt;
        return read_value<typename T::value_type>(v, ctx);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_bool()) fail_type(v, "a boolean");
        return v.get_bool();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) fail_type(v, "a string");
        return std::string(v.get_string().data(), v.get_string().size());
    } else if constexpr (std::is_same_v<T, Uuid>) {
        if (!v.is_string()) fail_type(v, "a UUID string");
        std::string_view s(v.get_string().data(), v.get_string().size());
        auto id = Uuid::parse(s);
        if (!id) fail_read("invalid value: " + unexpected(v) + ", expected a UUID string");
        return *id;
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        return read_unsigned<T>(v, "u8");
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return read_unsigned<T>(v, "u16");
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return read_unsigned<T>(v, "u32");
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return read_unsigned<T>(v, "u64");
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return read_signed<T>(v, "i32");
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return read_signed<T>(v, "i64");
    } else if constexpr (std::is_same_v<T, double>) {
        if (v.is_double()) return v.get_double();
        if (v.is_int64()) return static_cast<double>(v.get_int64());
        if (v.is_uint64()) return static_cast<double>(v.get_uint64());
        fail_type(v, "f64");
    } else if constexpr (std::is_same_v<T, boost::json::value>) {
        return v;
    } else if constexpr (is_channel<T>::value) {
        if (v.is_null()) fail_type(v, "a channel reference");
        return T{v};
    } else if constexpr (is_vector<T>::value) {
        if (!v.is_array()) fail_type(v, "a sequence");
        T out;
        out.reserve(v.get_array().size());
        std::size_t i = 0;
        for (const auto& e : v.get_array()) {
            auto scope = ctx.enter(std::to_string(i));
            out.push_back(within("[" + std::to_string(i) + "]",
                                 [&] { return read_value<typename T::value_type>(e, ctx); }));
            ++i;
        }
        return out;
    } else if constexpr (is_string_map<T>::value) {
        if (!v.is_object()) fail_type(v, "a map");
        T out;
        for (const auto& kv : v.get_object()) {
            std::string key(kv.key().data(), kv.key().size());
            auto scope = ctx.enter(key);
            out.insert_or_assign(key, read_value<typename T::mapped_type>(kv.value(), ctx));
        }
        return out;
    } else if constexpr (DescribedUnitEnum<T>) {
        return read_unit_enum<T>(v, ctx);
    } else if constexpr (DescribedDataEnum<T>) {
        return read_data_enum<T>(v, ctx);
    } else if constexpr (DescribedRecord<T>) {
        return read_record<T>(v, ctx);
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON reader");
    }
}

}  // namespace detail

// Reads T from a DOM value. Repeated members cannot be seen here (the DOM kept the last one).
template <class T>
zq::Result<T, std::string> from_json(const boost::json::value& v) {
    detail::ReadContext ctx(nullptr);
    try {
        return detail::read_value<T>(v, ctx);
    } catch (detail::ReadFailure& f) {
        return zq::fail(detail::failure_text(std::move(f)));
    }
}

// Reads T from a DOM value, refusing the members that `repeated` (JSON pointers relative to `v`,
// as parse_document gives them) names as given twice.
template <class T>
zq::Result<T, std::string> from_json(const boost::json::value& v,
                                     const std::vector<std::string>& repeated) {
    detail::ReadContext ctx(&repeated);
    try {
        return detail::read_value<T>(v, ctx);
    } catch (detail::ReadFailure& f) {
        return zq::fail(detail::failure_text(std::move(f)));
    }
}

// Reads T from a parsed document, refusing members given twice.
template <class T>
zq::Result<T, std::string> from_json(const Document& doc) {
    return from_json<T>(doc.root, doc.repeated);
}

// A unit enumeration's value from its wire name (exact, case-sensitive); the error names the text
// and lists the accepted names.
template <class E>
requires DescribedUnitEnum<E> zq::Result<E, std::string> enum_from_string(std::string_view text) {
    try {
        return detail::read_unit_enum_name<E>(boost::json::value(nullptr), text);
    } catch (detail::ReadFailure& f) {
        return zq::fail(detail::failure_text(std::move(f)));
    }
}

// Parses text (exactly one JSON value) and reads T from it.
template <class T>
zq::Result<T, std::string> from_json_text(std::string_view text) {
    auto doc = parse_document(text);
    if (!doc) return zq::fail(std::move(doc).error());
    return from_json<T>(*doc);
}

}  // namespace zq_json
