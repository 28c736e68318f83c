#pragma once
// How a type is described once and then read, written and exported generically.
//
// A record is a plain struct listed with BOOST_DESCRIBE_STRUCT; a unit enumeration is an enum class
// listed with BOOST_DESCRIBE_ENUM; an enumeration whose variants carry data is a struct with a
// `variant_type` alias and a `value` member of that std::variant, each alternative being a
// described struct with a `described_variant` specialisation. Every such type also specialises
// `described<T>` (deriving from `type_defaults`) for its name, module path and JSON attributes.

#include <algorithm>
#include <boost/describe.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zq_json {

// Renaming rules for field names (written snake_case in the source) and variant names (PascalCase).
enum class Rename { None, CamelCase, SnakeCase, LowerCase, ScreamingSnakeCase };

// Documentation of one field or variant, keyed by its source name. A text may hold several lines,
// each starting with its own space, joined by '\n'.
struct MemberDoc {
    std::string_view member;
    std::string_view text;
};

struct type_defaults {
    static constexpr std::string_view doc = "";
    // Field names of a record, or variant names of an enumeration.
    static constexpr Rename rename = Rename::None;
    // Field names inside every variant of an enumeration.
    static constexpr Rename rename_variant_fields = Rename::None;
    // Tagged enumerations: the member holding the variant name, and optionally the member holding
    // the payload.
    static constexpr std::string_view tag = "";
    static constexpr std::string_view content = "";
    // Written as the payload alone and recognised by shape, trying variants in order.
    static constexpr bool untagged = false;
    // Records: also accept the positional array of all fields in declaration order.
    static constexpr bool accept_array = false;
    // Unit enumerations: also accept {"variant": null}.
    static constexpr bool accept_unit_object = false;
    static constexpr std::span<const MemberDoc> member_docs = {};
    // Record fields that keep their default value when absent (they are still read when present,
    // and null is not accepted for them unless their type is optional).
    static constexpr std::span<const std::string_view> defaulted = {};
    // Optional record fields that are left out when empty instead of being written as null.
    static constexpr std::span<const std::string_view> omitted_when_absent = {};
    // Source location of the description, recorded in the type registry.
    static constexpr std::string_view declared_in = "";
};

// Specialise for every described record and enumeration:
//   template <> struct zq_json::described<Foo> : zq_json::type_defaults {
//       static constexpr std::string_view name = "Foo";
//       static constexpr std::string_view module = "zq_shell::commands";
//   };
template <class T>
struct described;

struct variant_defaults {
    static constexpr std::string_view doc = "";
    // Field names inside this variant only.
    static constexpr Rename rename_fields = Rename::None;
    // The variant's one field is its payload (an unnamed value), not a named field.
    static constexpr bool newtype = false;
};

// Specialise for every alternative of a data enumeration:
//   template <> struct zq_json::described_variant<Started> : zq_json::variant_defaults {
//       static constexpr std::string_view name = "Started";
//   };
template <class A>
struct described_variant;

// Whether a member's source name is in one of a description's name lists (`defaulted`,
// `omitted_when_absent`).
inline bool lists(std::span<const std::string_view> names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

template <class T>
concept Described = requires {
    { described<T>::name } -> std::convertible_to<std::string_view>;
    { described<T>::module } -> std::convertible_to<std::string_view>;
};

template <class T>
concept DescribedRecord = Described<T> && std::is_class_v<T> &&
    boost::describe::has_describe_members<T>::value && !requires {
    typename T::variant_type;
};

template <class T>
concept DescribedUnitEnum =
    Described<T> && std::is_enum_v<T> && boost::describe::has_describe_enumerators<T>::value;

template <class T>
concept DescribedDataEnum = Described<T> && requires(T t) {
    typename T::variant_type;
    t.value.index();
};

}  // namespace zq_json
