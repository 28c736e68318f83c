#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "commands/window_chrome.hpp"
#include "harness.hpp"
#include "runtime.hpp"
#include "visual_effects.hpp"

using zq_shell::testing::args;
using zq_shell::testing::CommandHarness;
namespace json = boost::json;

namespace {

std::shared_ptr<zq_shell::ShellAppRuntime> runtime_with_id(std::string id) {
    return std::make_shared<zq_shell::ShellAppRuntime>(
        zq_shell::ShellAppRuntime::Core{std::move(id), {}, {}, {}});
}

std::string text_of(const zq_shell::testing::Reply& r) {
    return r.value.is_string() ? std::string(r.value.get_string()) : json::serialize(r.value);
}

}  // namespace

TEST(Dispatcher, UnknownNamesAreNotFound) {
    CommandHarness h;
    for (std::string name : {"get_Device_id", "get_device_id ", "", "plugins"}) {
        auto r = h.call(name);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(text_of(r), "Command " + name + " not found");
    }
}

TEST(Dispatcher, ShellPidIgnoresEverythingSent) {
    CommandHarness h;
    for (const char* sent : {"{}", R"({"trace":"garbage","x":[1]})"}) {
        auto r = h.call("get_shell_pid", args(sent));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.value.to_number<std::int64_t>(), ::getpid());
    }
}

TEST(Dispatcher, DeviceIdNeedsTheRuntimeAndAWellFormedTrace) {
    CommandHarness h;
    auto missing = h.call("get_device_id");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(text_of(missing).find("`runtime`"), std::string::npos);
    EXPECT_NE(text_of(missing).find("get_device_id"), std::string::npos);

    h.app().manage(runtime_with_id("6f1c1d62-2b3e-4f87-9d55-0a4e4c7a9b11"));
    auto plain = h.call("get_device_id");
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(text_of(plain), "6f1c1d62-2b3e-4f87-9d55-0a4e4c7a9b11");
    auto traced = h.call(
        "get_device_id",
        args(
            R"({"trace":{"trace_id":"0af7651916cd43dd8448eb211c80319c","timestamp":1718000000000}})"));
    ASSERT_TRUE(traced.ok);
    EXPECT_EQ(text_of(traced), "6f1c1d62-2b3e-4f87-9d55-0a4e4c7a9b11");

    auto bad = h.call("get_device_id", args(R"({"trace":{"trace_id":"nope","timestamp":1}})"));
    EXPECT_FALSE(bad.ok);
    ASSERT_TRUE(bad.value.is_string());
    EXPECT_EQ(text_of(bad).rfind("invalid args `trace` for command `get_device_id`: ", 0), 0u)
        << text_of(bad);

    auto meta = h.call("get_device_meta");
    ASSERT_TRUE(meta.ok);
    EXPECT_EQ(meta.value.at("deviceId"), "6f1c1d62-2b3e-4f87-9d55-0a4e4c7a9b11");
    EXPECT_EQ(meta.value.at("platform"), "linux");
}

TEST(Dispatcher, ArgumentFailuresAreTextsNamingTheKey) {
    CommandHarness h;
    boost::asio::thread_pool effects_pool(1);
    h.app().manage(std::make_shared<zq_shell::visual_effects::VisualEffectsService>(
        effects_pool.get_executor(), zq_shell::visual_effects::VisualEffectsService::Sources{}));
    struct Case {
        const char* command;
        const char* sent;
        const char* expected;
    };
    const Case cases[] = {
        {"set_visual_effects_mode", "{}",
         "invalid args `mode` for command `set_visual_effects_mode`: command "
         "set_visual_effects_mode missing required key mode"},
        {"set_quick_panel_position", R"({"position":"left"})",
         "invalid args `position` for command `set_quick_panel_position`: unknown variant, "
         "expected `center` or `follow_cursor`"},
        {"set_quick_panel_layout", R"({"scale":null})",
         "invalid args `previewExpanded` for command `set_quick_panel_layout`: command "
         "set_quick_panel_layout missing required key previewExpanded"},
        {"set_tray_language", R"({"language":null})",
         "invalid args `language` for command `set_tray_language`: invalid type: null, expected a "
         "string"},
        {"report_visual_effects_sample", R"({"sample":["s",1,2,3,null,4]})",
         "invalid args `sample` for command `report_visual_effects_sample`: invalid length 6, "
         "expected struct EffectsSample with 7 elements"},
        {"unlock_content", R"({"request":{"passphrase":5}})",
         "invalid args `request` for command `unlock_content`: invalid type: integer, expected "
         "a string at `passphrase`"},
    };
    for (const auto& c : cases) {
        auto r = h.call(c.command, args(c.sent));
        EXPECT_FALSE(r.ok) << c.command;
        EXPECT_EQ(text_of(r), c.expected);
    }
}

TEST(Dispatcher, CommandsOfUnbuiltSubsystemsAnswerInTheirDeclaredShape) {
    CommandHarness h;
    struct Case {
        const char* command;
        const char* sent;
        bool ok;
        const char* expected;
    };
    const Case cases[] = {
        {"unlock_content", R"({"request":["secret"]})", false, R"({"code":"INTERNAL"})"},
        {"show_content_unlock", "{}", true, "null"},
    };
    for (const auto& c : cases) {
        auto r = h.call(c.command, args(c.sent));
        EXPECT_EQ(r.ok, c.ok) << c.command;
        EXPECT_EQ(json::serialize(r.value), c.expected);
    }
}

TEST(Dispatcher, ConcurrentCallsEachGetTheirOwnReply) {
    CommandHarness h;
    h.app().manage(runtime_with_id("id-1"));
    std::vector<std::future<zq_shell::testing::Reply>> pending;
    pending.reserve(32);
    for (int i = 0; i < 32; ++i) {
        pending.push_back(h.call_async("main", i % 2 ? "get_device_id" : "get_shell_pid"));
    }
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(pending[i].wait_for(std::chrono::seconds(10)), std::future_status::ready);
        auto r = pending[i].get();
        ASSERT_TRUE(r.ok);
        if (i % 2) {
            EXPECT_EQ(r.value, "id-1");
        } else {
            EXPECT_TRUE(r.value.is_number());
        }
    }
}

namespace {

class FakeReadiness : public zq_shell::commands::window_chrome::MainWindowReadiness {
  public:
    std::uint64_t current = 7;
    bool page_loaded = false;
    bool frontend_ready = false;
    bool revealed_once = false;
    std::atomic<int> reveals{0};

    bool commit_frontend_ready(std::uint64_t generation) override {
        if (generation != current) return false;
        frontend_ready = true;
        if (!page_loaded || revealed_once) return false;
        revealed_once = true;
        return true;
    }
    void reveal(zq_webview::App&, const std::string& label) override {
        EXPECT_EQ(label, "main");
        ++reveals;
    }
};

}  // namespace

TEST(MarkMainWindowReady, RefusesOtherWindowsAndBadGenerations) {
    CommandHarness h;
    auto readiness = std::make_shared<FakeReadiness>();
    h.app().manage<zq_shell::commands::window_chrome::MainWindowReadiness>(readiness);

    auto other = h.call("mark_main_window_ready", args(R"({"generation":"7"})"), "quick-panel");
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(text_of(other), "Only the main window may report startup readiness");
    EXPECT_FALSE(readiness->frontend_ready);

    for (const char* g : {"abc", "-1", "", "18446744073709551616", "1 ", "++1"}) {
        auto r = h.call("mark_main_window_ready", {{"generation", g}});
        EXPECT_FALSE(r.ok) << g;
        EXPECT_EQ(text_of(r), "Invalid main window generation") << g;
    }
    auto malformed = h.call("mark_main_window_ready", args(R"({"generation":"7","trace":[1]})"));
    EXPECT_FALSE(malformed.ok);
    EXPECT_EQ(
        text_of(malformed).rfind("invalid args `trace` for command `mark_main_window_ready`", 0),
        0u);
    auto missing = h.call("mark_main_window_ready", {});
    EXPECT_EQ(text_of(missing),
              "invalid args `generation` for command `mark_main_window_ready`: command "
              "mark_main_window_ready missing "
              "required key generation");
    EXPECT_FALSE(readiness->frontend_ready);
    EXPECT_EQ(readiness->reveals, 0);
}

TEST(MarkMainWindowReady, RevealsOnceForTheCurrentGeneration) {
    CommandHarness h;
    auto readiness = std::make_shared<FakeReadiness>();
    h.app().manage<zq_shell::commands::window_chrome::MainWindowReadiness>(readiness);

    // Page not loaded yet: the flag is set, nothing is revealed.
    auto early = h.call("mark_main_window_ready", {{"generation", "7"}});
    EXPECT_TRUE(early.ok);
    EXPECT_TRUE(early.value.is_null());
    EXPECT_TRUE(readiness->frontend_ready);
    EXPECT_EQ(readiness->reveals, 0);

    readiness->page_loaded = true;
    EXPECT_TRUE(h.call("mark_main_window_ready", {{"generation", "+7"}}).ok);
    EXPECT_EQ(readiness->reveals, 1);
    EXPECT_TRUE(h.call("mark_main_window_ready", {{"generation", "7"}}).ok);
    EXPECT_EQ(readiness->reveals, 1);
    EXPECT_TRUE(h.call("mark_main_window_ready", {{"generation", "6"}}).ok);
    EXPECT_EQ(readiness->reveals, 1);
}

TEST(MarkMainWindowReady, ParsesUnsignedDecimals) {
    using zq_shell::commands::window_chrome::parse_window_generation;
    EXPECT_EQ(parse_window_generation("0"), 0u);
    EXPECT_EQ(parse_window_generation("+42"), 42u);
    EXPECT_EQ(parse_window_generation("18446744073709551615"), UINT64_MAX);
    for (const char* bad : {"", "+", "-0", " 1", "1.0", "0x1", "18446744073709551616"})
        EXPECT_FALSE(parse_window_generation(bad)) << bad;
}
