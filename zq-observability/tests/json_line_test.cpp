#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "test_support.hpp"
#include "zq_observability/format.hpp"
#include "zq_testing/environment.hpp"

namespace zq_observability {
namespace {
using testing::keys_in_order;
using testing::parse_object;
using testing::utc;

const auto kNow = utc(2026, 1, 31, 13, 5, 9, 42);

std::string line_of(Level level, const Span* span, std::string_view target,
                    std::string_view message, Fields fields = {}) {
    Event event{level,   target,
                message, std::span<const Field>(fields.begin(), fields.size()),
                span,    std::source_location::current()};
    std::string out;
    format_json_event(event, kNow, out);
    return out;
}

TEST(JsonLine, BareEventHasExactlyTheFourKeys) {
    EXPECT_EQ(line_of(Level::info, nullptr, "zq_shell::run", ""),
              R"({"timestamp":"2026-01-31T13:05:09.042Z","level":"INFO","target":"zq_shell::run",)"
              R"("message":""})"
              "\n");
}

TEST(JsonLine, TimestampIsUtcWithTruncatedMillisecondsWhateverTheLocalZone) {
    {
        zq_testing::ScopedEnv zone("TZ", "Asia/Kathmandu");
        ::tzset();
        std::string out;
        append_rfc3339_millis(utc(1999, 12, 31, 23, 59, 59, 999) + std::chrono::microseconds(999),
                              out);
        EXPECT_EQ(out, "1999-12-31T23:59:59.999Z");
        out.clear();
        append_console_time(utc(2026, 2, 3, 4, 5, 6, 7), out);
        EXPECT_EQ(out, "2026-02-03 04:05:06.007");
    }
    ::tzset();
}

TEST(JsonLine, LevelNames) {
    for (auto [level, name] : std::vector<std::pair<Level, std::string>>{{Level::trace, "TRACE"},
                                                                         {Level::debug, "DEBUG"},
                                                                         {Level::info, "INFO"},
                                                                         {Level::warn, "WARN"},
                                                                         {Level::error, "ERROR"}}) {
        EXPECT_EQ(parse_object(line_of(level, nullptr, "t", "m")).at("level"), name.c_str());
    }
}

TEST(JsonLine, EventFieldsAreSortedAndFollowTheFixedKeys) {
    auto line = line_of(Level::warn, nullptr, "t", "hello", {{"z", 1}, {"a", 2}, {"m", "x"}});
    EXPECT_EQ(keys_in_order(line),
              (std::vector<std::string>{"timestamp", "level", "target", "message", "a", "m", "z"}));
    EXPECT_EQ(parse_object(line).at("message"), "hello");
}

TEST(JsonLine, LaterFieldOfTheSameNameWins) {
    auto object = parse_object(line_of(Level::info, nullptr, "t", "m", {{"k", 1}, {"k", 2}}));
    EXPECT_EQ(object.at("k"), 2);
    auto overridden = parse_object(line_of(Level::info, nullptr, "t", "m", {{"message", "field"}}));
    EXPECT_EQ(overridden.at("message"), "field");
}

TEST(JsonLine, ValueEncodings) {
    const std::uint8_t bytes[] = {0x00, 0x0a, 0xff};
    const std::error_code ec = std::make_error_code(std::errc::permission_denied);
    const std::runtime_error exception("boom");
    const std::filesystem::path path = "/tmp/a b";
    struct Case {
        std::string label;
        Value value;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"float", 1.5, "1.5"},
        {"whole float", 2.0, "2.0"},
        {"NaN", std::nan(""), "null"},
        {"infinity", -std::numeric_limits<double>::infinity(), "null"},
        {"signed", std::int64_t{-7}, "-7"},
        {"unsigned max", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {"int", 42, "42"},
        {"i128 small", Int128{5}, R"("5")"},
        {"i128 min", static_cast<Int128>(UInt128(1) << 127),
         R"("-170141183460469231731687303715884105728")"},
        {"u128 max", ~UInt128(0), R"("340282366920938463463374607431768211455")"},
        {"bool", true, "true"},
        {"text", "a\"b\\c\n\x01", R"("a\"b\\c\n\u0001")"},
        {"invalid utf-8", std::string_view("a\xff"), "\"a\xEF\xBF\xBD\""},
        {"utf-8 kept", "grüß", "\"grüß\""},
        {"bytes", Bytes{bytes}, R"("[00 0a ff]")"},
        {"no bytes", Bytes{}, R"("[]")"},
        {"error code", ec, "\"" + ec.message() + "\""},
        {"exception", exception, R"("boom")"},
        {"error text", ErrorText{"daemon unreachable"}, R"("daemon unreachable")"},
        {"path", path, R"("/tmp/a b")"},
        {"debug text", DebugText{"Some(3)"}, R"x("Some(3)")x"},
    };
    for (const auto& c : cases) {
        auto line = line_of(Level::info, nullptr, "t", "m", {{"v", c.value}});
        auto expected = ",\"v\":" + c.json + "}\n";
        EXPECT_TRUE(line.ends_with(expected)) << c.label << ": " << line;
        EXPECT_NO_THROW(boost::json::parse(line)) << c.label;
    }
}

TEST(JsonLine, SpanNameAndMergedFieldsNearestWins) {
    auto outer = log::span("outer", {{"request_id", 1}, {"user", "a"}});
    auto inner = log::span(outer, "inner", {{"request_id", 2}});
    auto line = line_of(Level::info, &inner, "t", "m");
    EXPECT_EQ(keys_in_order(line),
              (std::vector<std::string>{"timestamp", "level", "target", "message", "span",
                                        "request_id", "user"}));
    auto object = parse_object(line);
    EXPECT_EQ(object.at("span"), "inner");
    EXPECT_EQ(object.at("request_id"), 2);
    EXPECT_EQ(object.at("user"), "a");
}

TEST(JsonLine, SpanFieldSharedWithTheEventGetsParentPrefix) {
    auto span =
        log::span("command.devices.sync", {{"device_id", "span-value"}, {"trace_id", "t1"}});
    auto line = line_of(Level::info, &span, "t", "m", {{"device_id", "event-value"}});
    EXPECT_EQ(keys_in_order(line),
              (std::vector<std::string>{"timestamp", "level", "target", "message", "span",
                                        "parent_device_id", "trace_id", "device_id"}));
    auto object = parse_object(line);
    EXPECT_EQ(object.at("parent_device_id"), "span-value");
    EXPECT_EQ(object.at("device_id"), "event-value");
}

TEST(JsonLine, SpanFieldEncodingsAndLaterRecords) {
    auto span = log::span("s", {{"f", 1.5}, {"big", Int128{-3}}, {"ok", true}, {"n", 7}});
    span.record("n", 8);
    span.record("added", "later");
    auto object = parse_object(line_of(Level::info, &span, "t", "m"));
    EXPECT_EQ(object.at("f"), 1.5);
    EXPECT_EQ(object.at("big"), "-3");
    EXPECT_EQ(object.at("ok"), true);
    EXPECT_EQ(object.at("n"), 8);
    EXPECT_EQ(object.at("added"), "later");
}

TEST(JsonLine, ConsoleLineCarriesSpansTargetLocationAndFields) {
    auto outer = log::span("outer", {{"a", 1}});
    auto inner = outer.child("inner");
    Field fields[] = {{"k", "v"}};
    Event event{Level::warn, "zq_shell::tray", "Tray ready",
                fields,      &inner,           std::source_location::current()};
    std::string out;
    format_console_event(event, kNow, out);
    EXPECT_TRUE(out.starts_with("\x1b[2m2026-01-31 13:05:09.042\x1b[0m ")) << out;
    for (std::string_view part : {"WARN", "outer", "a=1", "inner", "zq_shell::tray",
                                  "json_line_test.cpp:", "Tray ready", "\"v\""}) {
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
    }
    EXPECT_LT(out.find("outer"), out.find("inner"));
    EXPECT_TRUE(out.ends_with("\n"));
}

}  // namespace
}  // namespace zq_observability
