#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cmath>
#include <zq_json/read.hpp>
#include <zq_json/write.hpp>

#include "test_types.hpp"

namespace json = boost::json;

namespace patch_sample {

// Written as whole seconds, as a wire form of its own.
struct Seconds {
    double value = 0;
};
json::value zq_json_write(const Seconds& s) {
    return std::llround(s.value);
}

struct Patch {
    std::optional<bool> enabled;
    zq_json::ThreeState<std::string> language;
    std::optional<std::string> secret;
    std::optional<Seconds> timeout;
};
BOOST_DESCRIBE_STRUCT(Patch, (), (enabled, language, secret, timeout))

}  // namespace patch_sample

inline constexpr std::string_view patch_omitted[] = {"secret"};
template <>
struct zq_json::described<patch_sample::Patch> : zq_json::type_defaults {
    static constexpr std::string_view name = "Patch";
    static constexpr std::string_view module = "zq_test::sample";
    static constexpr Rename rename = Rename::CamelCase;
    static constexpr std::span<const std::string_view> omitted_when_absent = patch_omitted;
};

namespace {

template <class T>
std::string read_error(std::string_view text) {
    auto r = zq_json::from_json_text<T>(text);
    EXPECT_FALSE(r.has_value()) << text;
    return r.has_value() ? std::string() : r.error();
}

template <class T>
std::string round_trip(std::string_view text) {
    auto r = zq_json::from_json_text<T>(text);
    EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error());
    return r ? json::serialize(zq_json::to_json(*r)) : std::string();
}

}  // namespace

TEST(Record, ReadsLenientlyAndWritesEveryMemberInOrder) {
    EXPECT_EQ(
        round_trip<sample::Record>(
            R"({"extra":{"x":[1]},"sampleId":7,"sessionId":"s","createdAtUnixMs":1700000000000,)"
            R"("modes":["auto","session_only"]})"),
        R"({"sessionId":"s","sampleId":7,"durationMs":null,"createdAtUnixMs":1700000000000,)"
        R"("modes":["auto","session_only"],"inner":null})");
    // Null for an optional member reads as absent.
    EXPECT_EQ(
        round_trip<sample::Record>(
            R"({"sessionId":"s","sampleId":1,"durationMs":null,"createdAtUnixMs":0,"modes":[],"inner":{"ready":true}})"),
        R"({"sessionId":"s","sampleId":1,"durationMs":null,"createdAtUnixMs":0,"modes":[],"inner":{"ready":true}})");
}

TEST(Record, StrictFailures) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"sampleId":1,"createdAtUnixMs":0,"modes":[]})", "missing field `sessionId`"},
        {R"({"sessionId":"a","sessionId":"b","sampleId":1,"createdAtUnixMs":0,"modes":[]})",
         "duplicate field `sessionId`"},
        {R"({"sessionId":"a","sampleId":1,"createdAtUnixMs":0,"modes":["left"]})",
         "unknown variant, expected one of `auto`, `session_only`, `platform_default` at "
         "`modes[0]`"},
        {R"({"sessionId":1,"sampleId":1,"createdAtUnixMs":0,"modes":[]})",
         "invalid type: integer, expected a string at `sessionId`"},
        {R"({"sessionId":"a","sampleId":-1,"createdAtUnixMs":0,"modes":[]})",
         "invalid value: negative integer, expected u32 at `sampleId`"},
        {R"({"sessionId":"a","sampleId":1.5,"createdAtUnixMs":0,"modes":[]})",
         "invalid type: floating point, expected u32 at `sampleId`"},
        {R"({"sessionId":"a","sampleId":4294967296,"createdAtUnixMs":0,"modes":[]})",
         "invalid value: integer, expected u32 at `sampleId`"},
        {R"({"sessionId":null,"sampleId":1,"createdAtUnixMs":0,"modes":[]})",
         "invalid type: null, expected a string at `sessionId`"},
        {R"("text")", "invalid type: string, expected struct Record"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<sample::Record>(c.text), c.reason) << c.text;
}

TEST(Record, RepeatedKeysAreFoundAtAnyDepthButUnknownOnesAreIgnored) {
    EXPECT_EQ(
        read_error<sample::Record>(
            R"({"sessionId":"a","sampleId":1,"createdAtUnixMs":0,"modes":[],"inner":{"ready":true,"ready":false}})"),
        "duplicate field `ready`");
    round_trip<sample::Record>(
        R"({"x":1,"x":2,"sessionId":"a","sampleId":1,"createdAtUnixMs":0,"modes":[]})");
}

TEST(Record, PositionalArrayForm) {
    EXPECT_EQ(round_trip<sample::Pair>(R"(["a", 5])"), R"({"first":"a","second":5})");
    EXPECT_EQ(read_error<sample::Pair>(R"(["a"])"),
              "invalid length 1, expected struct Pair with 2 elements");
    EXPECT_EQ(read_error<sample::Pair>(R"(["a",1,2])"),
              "invalid length 3, expected struct Pair with 2 elements");
    // Only where the type allows it.
    EXPECT_EQ(read_error<sample::Inner>("[true]"), "invalid type: sequence, expected struct Inner");
}

TEST(Record, DefaultAppliesOnlyWhenAbsent) {
    auto absent = zq_json::from_json_text<sample::WithDefault>(R"({"name":"n"})");
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->retries, 3u);
    EXPECT_EQ(read_error<sample::WithDefault>(R"({"name":"n","retries":null})"),
              "invalid type: null, expected u32 at `retries`");
}

TEST(Record, PartialRecordsLeaveOutWhatTheyDoNotTouch) {
    using patch_sample::Patch;
    using State = zq_json::ThreeState<std::string>;
    struct Case {
        Patch patch;
        std::string_view expected;
    };
    const Case cases[] = {
        {Patch{}, R"({"enabled":null,"timeout":null})"},
        {Patch{true, State::cleared(), std::nullopt, patch_sample::Seconds{1.5}},
         R"({"enabled":true,"language":null,"timeout":2})"},
        {Patch{std::nullopt, State::set("de"), "pw", std::nullopt},
         R"({"enabled":null,"language":"de","secret":"pw","timeout":null})"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::serialize(zq_json::to_json(c.patch)), c.expected);
}

TEST(Parse, ExactlyOneValue) {
    EXPECT_TRUE(zq_json::parse_document("  {\"a\":1}\n "));
    EXPECT_FALSE(zq_json::parse_document("{\"a\":1} {\"b\":2}"));
    EXPECT_FALSE(zq_json::parse_document(""));
    EXPECT_FALSE(zq_json::parse_document("{\"a\":"));
}

TEST(UnitEnum, StringsAndObjectForms) {
    EXPECT_EQ(round_trip<sample::Mode>(R"("platform_default")"), R"("platform_default")");
    EXPECT_EQ(round_trip<sample::Mode>(R"({"session_only":null})"), R"("session_only")");
    EXPECT_EQ(read_error<sample::Mode>(R"("Auto")"),
              "unknown variant, expected one of `auto`, `session_only`, `platform_default`");
    EXPECT_EQ(round_trip<sample::Kind>(R"("windowsportable")"), R"("windowsportable")");
    EXPECT_EQ(read_error<sample::Kind>(R"({"appimage":null})"),
              "invalid type: map, expected enum Kind");
    // Tagged unit enumeration: an object holding only the tag.
    EXPECT_EQ(round_trip<sample::Code>(R"({"code":"WRONG_PASSPHRASE"})"),
              R"({"code":"WRONG_PASSPHRASE"})");
    EXPECT_EQ(read_error<sample::Code>(R"("INTERNAL")"),
              "invalid type: string, expected internally tagged enum Code");
}

TEST(DataEnum, TaggedForms) {
    EXPECT_EQ(round_trip<sample::Failure>(R"({"message":"abc","code":"NotFound"})"),
              R"({"code":"NotFound","message":"abc"})");
    EXPECT_EQ(read_error<sample::Failure>(R"({"code":"Gone","message":"x"})"),
              "unknown variant, expected `NotFound` or `Timeout`");
    EXPECT_EQ(read_error<sample::Failure>(R"({"message":"x"})"), "missing field `code`");

    EXPECT_EQ(round_trip<sample::ConfigError>(R"({"kind":"cancelled"})"),
              R"({"kind":"cancelled"})");
    EXPECT_EQ(round_trip<sample::ConfigError>(
                  R"({"kind":"daemonFailed","status":409,"errorMessage":"m"})"),
              R"({"kind":"daemonFailed","status":409,"code":null,"errorMessage":"m"})");

    EXPECT_EQ(round_trip<sample::Event>(R"({"event":"Started","data":{"contentLength":12}})"),
              R"({"event":"Started","data":{"contentLength":12}})");
    EXPECT_EQ(round_trip<sample::Event>(R"({"event":"Finished"})"), R"({"event":"Finished"})");
}

TEST(Record, ReasonsNeverQuoteTheValueRead) {
    // Whatever was sent (a passphrase in the wrong place, clipboard text), the reason carries
    // only kinds, field names and expected types.
    const std::string marker = "marker-7f3e9c";
    const std::string texts[] = {
        R"({"sessionId":")" + marker + R"(","sampleId":")" + marker +
            R"(","createdAtUnixMs":0,"modes":[]})",
        R"({"sessionId":"a","sampleId":1,"createdAtUnixMs":0,"modes":[")" + marker + R"("]})",
        R"({"sessionId":"a","sampleId":1,"createdAtUnixMs":0,"modes":[],"inner":{"ready":")" +
            marker + R"("}})",
        R"(")" + marker + R"(")",
    };
    for (const auto& text : texts) {
        auto reason = read_error<sample::Record>(text);
        EXPECT_FALSE(reason.empty()) << text;
        EXPECT_EQ(reason.find(marker), std::string::npos) << reason;
    }
    EXPECT_EQ(read_error<sample::Mode>("\"" + marker + "\"").find(marker), std::string::npos);
    EXPECT_EQ(read_error<sample::Record>(texts[2]),
              "invalid type: string, expected a boolean at `inner.ready`");
}

TEST(DataEnum, UntaggedByShape) {
    EXPECT_EQ(round_trip<sample::Shortcut>(R"("Ctrl+K")"), R"("Ctrl+K")");
    EXPECT_EQ(round_trip<sample::Shortcut>(R"(["Ctrl+K","Alt+K"])"), R"(["Ctrl+K","Alt+K"])");
    EXPECT_EQ(read_error<sample::Shortcut>("5"),
              "data did not match any variant of untagged enum Shortcut");
}

TEST(Uuid, FourFormsInHyphenatedLowerCaseOut) {
    const char* hyphenated = "67e55044-10b1-426f-9247-bb680e5fe0c8";
    for (const char* text :
         {"67e5504410b1426f9247bb680e5fe0c8", "67E55044-10B1-426F-9247-BB680E5FE0C8",
          "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
          "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
        auto id = zq_json::Uuid::parse(text);
        ASSERT_TRUE(id) << text;
        EXPECT_EQ(id->to_string(), hyphenated);
    }
    for (const char* text :
         {"", "not-a-uuid", "67e5504410b1426f9247bb680e5fe0c",
          "67e55044-10b1-426f-9247bb680e5fe0c8-", "(67e55044-10b1-426f-9247-bb680e5fe0c8)",
          "67e5504410b1426f9247bb680e5fe0cg"}) {
        EXPECT_FALSE(zq_json::Uuid::parse(text)) << text;
    }
}
