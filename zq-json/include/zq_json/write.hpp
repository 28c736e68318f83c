#pragma once
// Generic writing of described types: record fields in declaration order with every optional
// member present (null when empty) unless the record lists it as omitted when absent, unchanged
// `ThreeState` fields left out, enumerations by their attributes, unsigned 64-bit counters as plain
// JSON numbers. A type with a wire form of its own provides `zq_json_write(const T&)`, found by
// argument-dependent lookup.

#include <boost/json.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zq_json/rename.hpp"
#include "zq_json/traits.hpp"
#include "zq_json/uuid.hpp"
#include "zq_json/values.hpp"

namespace zq_json {

template <class T>
boost::json::value to_json(const T& value);

template <class T>
concept HasOwnWriter = requires(const T& value) {
    { zq_json_write(value) } -> std::convertible_to<boost::json::value>;
};

namespace detail {

template <class S>
void write_fields(boost::json::object& obj, const S& s, Rename rule,
                  std::span<const std::string_view> omitted_when_absent = {}) {
    boost::mp11::mp_for_each<boost::describe::describe_members<S, boost::describe::mod_public>>(
        [&](auto d) {
            const auto& member = s.*d.pointer;
            using M = std::remove_cvref_t<decltype(member)>;
            if constexpr (is_three_state_v<M>) {
                if (member.is_unchanged()) return;
            } else if constexpr (is_optional_v<M>) {
                if (!member && lists(omitted_when_absent, d.name)) return;
            }
            obj[rename_field(rule, d.name)] = to_json(member);
        });
}

template <class T, class A>
Rename write_variant_field_rule() {
    if constexpr (described_variant<A>::rename_fields != Rename::None) {
        return described_variant<A>::rename_fields;
    } else {
        return described<T>::rename_variant_fields;
    }
}

template <class T, class A>
boost::json::value write_variant_payload(const A& a) {
    if constexpr (described_variant<A>::newtype) {
        boost::json::value out;
        boost::mp11::mp_for_each<boost::describe::describe_members<A, boost::describe::mod_public>>(
            [&](auto d) { out = to_json(a.*d.pointer); });
        return out;
    } else {
        boost::json::object obj;
        write_fields(obj, a, write_variant_field_rule<T, A>());
        return obj;
    }
}

template <class T>
boost::json::value write_data_enum(const T& value) {
    using tr = described<T>;
    return std::visit(
        [&](const auto& a) -> boost::json::value {
            using A = std::remove_cvref_t<decltype(a)>;
            constexpr bool unit =
                boost::mp11::mp_size<
                    boost::describe::describe_members<A, boost::describe::mod_public>>::value == 0;
            if constexpr (tr::untagged) {
                return write_variant_payload<T, A>(a);
            } else {
                boost::json::object obj;
                obj[tr::tag] = rename_variant(tr::rename, described_variant<A>::name);
                if constexpr (unit) {
                    return obj;
                } else if constexpr (!tr::content.empty()) {
                    obj[tr::content] = write_variant_payload<T, A>(a);
                    return obj;
                } else {
                    static_assert(!described_variant<A>::newtype,
                                  "an internally tagged variant carries named fields");
                    write_fields(obj, a, write_variant_field_rule<T, A>());
                    return obj;
                }
            }
        },
        value.value);
}

template <class E>
std::string unit_enum_name(E e) {
    std::string out;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto d) {
        if (out.empty() && d.value == e) out = rename_variant(described<E>::rename, d.name);
    });
    return out;
}

}  // namespace detail

// The declared name of any enumerator listed with BOOST_DESCRIBE_ENUM.
template <class E>
requires boost::describe::has_describe_enumerators<E>::value std::string_view enumerator_name(E e) {
    std::string_view out;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto d) {
        if (out.empty() && d.value == e) out = d.name;
    });
    return out;
}

template <class E>
requires DescribedUnitEnum<E> std::string enum_to_string(E e) {
    return detail::unit_enum_name(e);
}

template <class T>
boost::json::value to_json(const T& value) {
    if constexpr (is_optional_v<T>) {
        if (!value) return nullptr;
        return to_json(*value);
    } else if constexpr (is_three_state_v<T>) {
        return to_json(value.value());
    } else if constexpr (HasOwnWriter<T>) {
        return zq_json_write(value);
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, boost::json::value>) {
        // Ahead of the integer cases: bool is one too, but must stay a JSON boolean.
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return boost::json::string(value);
    } else if constexpr (std::is_same_v<T, Uuid>) {
        return boost::json::string(value.to_string());
    } else if constexpr (std::is_unsigned_v<T>) {
        return static_cast<std::uint64_t>(value);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<std::int64_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(value);
    } else if constexpr (requires {
                             typename T::message_type;
                             value.reference;
                         }) {
        return value.reference;
    } else if constexpr (requires {
                             value.begin();
                             typename T::mapped_type;
                         }) {
        // Maps: an ordered map writes its keys in order; a hashed map in its own order.
        boost::json::object obj;
        for (const auto& [k, v] : value) obj[k] = to_json(v);
        return obj;
    } else if constexpr (requires {
                             value.begin();
                             typename T::value_type;
                         }) {
        boost::json::array arr;
        for (const auto& e : value) arr.push_back(to_json(e));
        return arr;
    } else if constexpr (DescribedUnitEnum<T>) {
        using tr = described<T>;
        if constexpr (!tr::tag.empty()) {
            boost::json::object obj;
            obj[tr::tag] = detail::unit_enum_name(value);
            return obj;
        } else {
            return boost::json::string(detail::unit_enum_name(value));
        }
    } else if constexpr (DescribedDataEnum<T>) {
        return detail::write_data_enum(value);
    } else if constexpr (DescribedRecord<T>) {
        boost::json::object obj;
        detail::write_fields(obj, value, described<T>::rename, described<T>::omitted_when_absent);
        return obj;
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON writer");
    }
}

}  // namespace zq_json
