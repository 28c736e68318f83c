#pragma once
// Small described types that exercise every attribute the readers, writers and export support.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include <zq_json/traits.hpp>

namespace sample {

enum class Mode { Auto, SessionOnly, PlatformDefault };
BOOST_DESCRIBE_ENUM(Mode, Auto, SessionOnly, PlatformDefault)

enum class Kind { Macos, WindowsPortable, AppImage };
BOOST_DESCRIBE_ENUM(Kind, Macos, WindowsPortable, AppImage)

enum class Code { WrongPassphrase, Internal };
BOOST_DESCRIBE_ENUM(Code, WrongPassphrase, Internal)

struct Inner {
    bool ready = false;
};
BOOST_DESCRIBE_STRUCT(Inner, (), (ready))

struct Record {
    std::string session_id;
    std::uint32_t sample_id = 0;
    std::optional<double> duration_ms;
    std::uint64_t created_at_unix_ms = 0;
    std::vector<Mode> modes;
    std::optional<Inner> inner;
};
BOOST_DESCRIBE_STRUCT(Record, (),
                      (session_id, sample_id, duration_ms, created_at_unix_ms, modes, inner))

struct Pair {
    std::string first;
    std::uint64_t second = 0;
};
BOOST_DESCRIBE_STRUCT(Pair, (), (first, second))

struct WithDefault {
    std::string name;
    std::uint32_t retries = 3;
};
BOOST_DESCRIBE_STRUCT(WithDefault, (), (name, retries))

// Adjacently tagged, newtype variants (like a command error).
struct NotFound {
    std::string message;
};
BOOST_DESCRIBE_STRUCT(NotFound, (), (message))
struct Timeout {
    std::string message;
};
BOOST_DESCRIBE_STRUCT(Timeout, (), (message))
struct Failure {
    using variant_type = std::variant<NotFound, Timeout>;
    variant_type value;
};

// Internally tagged, unit and named variants.
struct Cancelled {};
BOOST_DESCRIBE_STRUCT(Cancelled, (), ())
struct DaemonFailed {
    std::uint16_t status = 0;
    std::optional<std::string> code;
    std::string error_message;
};
BOOST_DESCRIBE_STRUCT(DaemonFailed, (), (status, code, error_message))
struct ConfigError {
    using variant_type = std::variant<Cancelled, DaemonFailed>;
    variant_type value;
};

// Adjacently tagged with named fields.
struct Started {
    std::optional<std::uint64_t> content_length;
};
BOOST_DESCRIBE_STRUCT(Started, (), (content_length))
struct Finished {};
BOOST_DESCRIBE_STRUCT(Finished, (), ())
struct Event {
    using variant_type = std::variant<Started, Finished>;
    variant_type value;
};

// Untagged.
struct Single {
    std::string key;
};
BOOST_DESCRIBE_STRUCT(Single, (), (key))
struct Multiple {
    std::vector<std::string> keys;
};
BOOST_DESCRIBE_STRUCT(Multiple, (), (keys))
struct Shortcut {
    using variant_type = std::variant<Single, Multiple>;
    variant_type value;
};

}  // namespace sample

namespace zq_json {

template <>
struct described<sample::Mode> : type_defaults {
    static constexpr std::string_view name = "Mode";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr Rename rename = Rename::SnakeCase;
    static constexpr bool accept_unit_object = true;
};
inline constexpr MemberDoc kind_docs[] = {{"WindowsPortable", " Portable build"}};
template <>
struct described<sample::Kind> : type_defaults {
    static constexpr std::string_view name = "Kind";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr Rename rename = Rename::LowerCase;
    static constexpr std::span<const MemberDoc> member_docs = kind_docs;
};
template <>
struct described<sample::Code> : type_defaults {
    static constexpr std::string_view name = "Code";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr Rename rename = Rename::ScreamingSnakeCase;
    static constexpr std::string_view tag = "code";
};
template <>
struct described<sample::Inner> : type_defaults {
    static constexpr std::string_view name = "Inner";
    static constexpr std::string_view module = "zq_test::sample";
};
inline constexpr MemberDoc record_docs[] = {{"session_id", " Session of the page\n Second line"}};
template <>
struct described<sample::Record> : type_defaults {
    static constexpr std::string_view name = "Record";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr std::string_view doc = " A record";
    static constexpr Rename rename = Rename::CamelCase;
    static constexpr bool accept_array = true;
    static constexpr std::span<const MemberDoc> member_docs = record_docs;
};
template <>
struct described<sample::Pair> : type_defaults {
    static constexpr std::string_view name = "Pair";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr bool accept_array = true;
};
inline constexpr std::string_view with_default_defaulted[] = {"retries"};
template <>
struct described<sample::WithDefault> : type_defaults {
    static constexpr std::string_view name = "WithDefault";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr std::span<const std::string_view> defaulted = with_default_defaulted;
};
template <>
struct described_variant<sample::NotFound> : variant_defaults {
    static constexpr std::string_view name = "NotFound";
    static constexpr bool newtype = true;
};
template <>
struct described_variant<sample::Timeout> : variant_defaults {
    static constexpr std::string_view name = "Timeout";
    static constexpr bool newtype = true;
};
template <>
struct described<sample::Failure> : type_defaults {
    static constexpr std::string_view name = "Failure";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr std::string_view tag = "code";
    static constexpr std::string_view content = "message";
};
template <>
struct described_variant<sample::Cancelled> : variant_defaults {
    static constexpr std::string_view name = "Cancelled";
};
template <>
struct described_variant<sample::DaemonFailed> : variant_defaults {
    static constexpr std::string_view name = "DaemonFailed";
};
template <>
struct described<sample::ConfigError> : type_defaults {
    static constexpr std::string_view name = "ConfigError";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr Rename rename = Rename::CamelCase;
    static constexpr Rename rename_variant_fields = Rename::CamelCase;
    static constexpr std::string_view tag = "kind";
};
template <>
struct described_variant<sample::Started> : variant_defaults {
    static constexpr std::string_view name = "Started";
    static constexpr Rename rename_fields = Rename::CamelCase;
};
template <>
struct described_variant<sample::Finished> : variant_defaults {
    static constexpr std::string_view name = "Finished";
};
template <>
struct described<sample::Event> : type_defaults {
    static constexpr std::string_view name = "Event";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr std::string_view tag = "event";
    static constexpr std::string_view content = "data";
};
template <>
struct described_variant<sample::Single> : variant_defaults {
    static constexpr std::string_view name = "Single";
    static constexpr bool newtype = true;
};
template <>
struct described_variant<sample::Multiple> : variant_defaults {
    static constexpr std::string_view name = "Multiple";
    static constexpr bool newtype = true;
};
template <>
struct described<sample::Shortcut> : type_defaults {
    static constexpr std::string_view name = "Shortcut";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr bool untagged = true;
};

}  // namespace zq_json
