#include "updater/notify_gate.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <fstream>
#include <zq_testing/files.hpp>
#include <zq_testing/log_capture.hpp>
#include <zq_testing/temp_folder.hpp>

#include "recording_sink.hpp"

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace zu = zq_shell::updater;
using zq_testing::read_text;
using zq_testing::TempFolder;
using zu::InstallKind;
using zu::UpdateChannel;

namespace {

constexpr std::uint64_t kNow = 1'700'000'000;

void write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The gate over real files in a temporary data folder, with a window that opens or fails on
// request and a clock the test sets.
struct Gate {
    TempFolder dir{"zq-notify-gate"};
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::uint64_t now = kNow;
    int opened = 0;
    std::optional<std::string> open_failure;
    std::shared_ptr<zu::NotifyContext> context;

    fs::path data() const { return dir.path() / "data"; }

    void load() {
        context = std::make_shared<zu::NotifyContext>(
            zu::load_notify_stores(data()),
            [this]() -> asio::awaitable<zq::Status<std::string>> {
                if (open_failure) co_return zq::fail(*open_failure);
                ++opened;
                co_return zq::ok();
            },
            sink, [this] { return now; });
    }

    bool notify(std::string version, UpdateChannel channel, bool manual) {
        asio::io_context io;
        auto result = asio::co_spawn(io,
                                     zu::notify_if_new_version(context, std::move(version), channel,
                                                               InstallKind::AppImage, manual),
                                     asio::use_future);
        io.run();
        return result.get();
    }
};

}  // namespace

TEST(NotifyStoreFiles, AreWrittenByteExact) {
    EXPECT_EQ(zu::version_map_json({}), "{}");
    EXPECT_EQ(zu::version_map_json({{"stable", "1.4.2"}, {"beta", "1.5.0-beta.3"}}),
              "{\n  \"beta\": \"1.5.0-beta.3\",\n  \"stable\": \"1.4.2\"\n}");
    EXPECT_EQ(zu::version_map_json({{"stable", "a\"b\\c"}}), "{\n  \"stable\": \"a\\\"b\\\\c\"\n}");
    EXPECT_EQ(zu::prompt_throttle_json({1700000000}), "{\n  \"last_prompt_at\": 1700000000\n}");

    TempFolder dir("zq-notify-gate");
    // Missing folders are made; the file is replaced whole, through a temporary file.
    const auto path = dir.path() / "a" / "b" / "last_notified_update.json";
    zu::VersionMapStore store(path, {{"custom", "kept"}});
    ASSERT_TRUE(store.set_and_save("stable", "1.2.0"));
    EXPECT_EQ(read_text(path), "{\n  \"custom\": \"kept\",\n  \"stable\": \"1.2.0\"\n}");
    ASSERT_TRUE(store.set_and_save("stable", "1.3.0"));
    EXPECT_EQ(read_text(path), "{\n  \"custom\": \"kept\",\n  \"stable\": \"1.3.0\"\n}");
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));

    zu::PromptThrottle throttle(dir.path() / "update_prompt_throttle.json", {});
    ASSERT_TRUE(throttle.set_and_save(42));
    EXPECT_EQ(read_text(dir.path() / "update_prompt_throttle.json"),
              "{\n  \"last_prompt_at\": 42\n}");
}

TEST(NotifyStoreFiles, AFailedSaveKeepsTheValueInMemory) {
    TempFolder dir("zq-notify-gate");
    // A file where the folder should be: the folder cannot be made.
    write(dir.path() / "blocked", "x");
    zu::VersionMapStore store(dir.path() / "blocked" / "skipped_version.json", {});
    auto saved = store.set_and_save("beta", "2.0.0-beta.1");
    EXPECT_FALSE(saved);
    EXPECT_TRUE(store.holds("beta", "2.0.0-beta.1"));
}

// Every store is written only as large as its reader takes: a map at the limit is written and
// read back at the next start; one byte more writes nothing, and the file keeps the last map.
TEST(NotifyStoreFiles, NoStoreIsWrittenLargerThanItsReaderTakes) {
    Gate gate;
    gate.load();
    constexpr std::size_t kLimit = 65536;
    // `{\n  "beta": "…"\n}` holds 16 bytes besides the version.
    const std::string fits(kLimit - 16, '7');
    for (auto* store : {&gate.context->skipped, &gate.context->last_notified}) {
        SCOPED_TRACE(store->path().filename().string());
        ASSERT_TRUE(store->set_and_save("beta", fits));
        EXPECT_EQ(fs::file_size(store->path()), kLimit);
        auto refused = store->set_and_save("beta", fits + "7");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "65537 bytes, larger than the 65536 bytes its reader takes: " +
                                       store->path().string());
        EXPECT_TRUE(store->holds("beta", fits + "7"));
        EXPECT_EQ(fs::file_size(store->path()), kLimit);
    }
    gate.load();
    EXPECT_TRUE(gate.context->skipped.holds("beta", fits));
    EXPECT_TRUE(gate.context->last_notified.holds("beta", fits));
}

TEST(NotifyStoreFiles, LoadingTreatsBadFilesAsEmptyWithOneWarning) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        bool warned;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"missing", nullptr, false},
             {"empty", "", false},
             {"array", "[]", true},
             {"not json", "abc", true},
             {"broken json", "{\"stable\": ", true},
             {"number version", R"({"stable": 3})", true},
         }) {
        zq_testing::LogCapture logs("trace");
        TempFolder dir("zq-notify-gate");
        if (c.text) {
            write(dir.path() / "skipped_version.json", c.text);
            write(dir.path() / "last_notified_update.json", c.text);
            write(dir.path() / "update_prompt_throttle.json", c.text);
        }
        auto stores = zu::load_notify_stores(dir.path());
        EXPECT_TRUE(stores.skipped.empty()) << c.name;
        EXPECT_TRUE(stores.last_notified.empty()) << c.name;
        EXPECT_FALSE(stores.throttle.last_prompt_at) << c.name;
        const bool throttle_warned = c.warned && std::string_view(c.name) != "number version";
        EXPECT_EQ(logs.count("corrupted skipped_version.json; treating as empty"),
                  c.warned ? 1u : 0u)
            << c.name;
        EXPECT_EQ(logs.count("corrupted last_notified_update.json; treating as empty"),
                  c.warned ? 1u : 0u)
            << c.name;
        EXPECT_EQ(logs.count("corrupted update_prompt_throttle.json; treating as empty"),
                  throttle_warned ? 1u : 0u)
            << c.name;
        if (c.warned) {
            auto line = logs.matching({"corrupted skipped_version.json"});
            ASSERT_EQ(line.size(), 1u);
            EXPECT_NE(line[0].find("update_scheduler::skipped_version"), std::string::npos);
            EXPECT_NE(line[0].find((dir.path() / "skipped_version.json").string()),
                      std::string::npos);
        }
    }
}

TEST(NotifyStoreFiles, WarningsGoToTheirTargets) {
    TempFolder dir("zq-notify-gate");
    write(dir.path() / "last_notified_update.json", "[]");
    write(dir.path() / "update_prompt_throttle.json", "abc");
    {
        zq_testing::LogCapture last("zq_shell::update_scheduler::last_notified=warn");
        ASSERT_TRUE(last.installed());
        (void)zu::load_notify_stores(dir.path());
        ASSERT_EQ(last.lines().size(), 1u);
        EXPECT_NE(last.lines()[0].find("corrupted last_notified_update.json"), std::string::npos);
        // The store's short name travels as a field.
        EXPECT_NE(last.lines()[0].find("update_scheduler::last_notified"), std::string::npos);
    }
    {
        zq_testing::LogCapture throttle("update_scheduler::prompt_throttle=warn");
        (void)zu::load_notify_stores(dir.path());
        ASSERT_EQ(throttle.lines().size(), 1u);
    }
    // Unreadable: a folder in the file's place.
    fs::remove(dir.path() / "skipped_version.json");
    fs::create_directory(dir.path() / "skipped_version.json");
    zq_testing::LogCapture read("update_scheduler::skipped_version=warn");
    (void)zu::load_notify_stores(dir.path());
    EXPECT_EQ(read.count("failed to read skipped_version.json; treating as empty"), 1u);
}

TEST(NotifyStoreFiles, ThrottleRecordRules) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
        bool ok;
    };
    for (const auto& c : std::initializer_list<Case>{
             {R"({"last_prompt_at": 1700000000})", 1700000000, true},
             {R"({"last_prompt_at": null})", std::nullopt, true},
             {R"({})", std::nullopt, true},
             {R"({"other": "x", "last_prompt_at": 5})", 5, true},
             {R"({"last_prompt_at": 1, "last_prompt_at": 2})", std::nullopt, false},
             {R"({"last_prompt_at": "abc"})", std::nullopt, false},
             {R"({"last_prompt_at": -1})", std::nullopt, false},
             {R"({"last_prompt_at": 1.5})", std::nullopt, false},
             {R"("abc")", std::nullopt, false},
         }) {
        auto parsed = zu::parse_prompt_throttle(c.text);
        EXPECT_EQ(static_cast<bool>(parsed), c.ok) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->last_prompt_at, c.value) << c.text;
        }
    }
}

TEST(PromptCooldown, ThreeDaysOnStableOneDayElsewhere) {
    const std::uint64_t last = kNow;
    EXPECT_TRUE(zu::prompt_cooldown_elapsed(std::nullopt, UpdateChannel::Stable, kNow));
    EXPECT_FALSE(zu::prompt_cooldown_elapsed(last, UpdateChannel::Stable, last + 259199));
    EXPECT_TRUE(zu::prompt_cooldown_elapsed(last, UpdateChannel::Stable, last + 259200));
    for (auto channel : {UpdateChannel::Alpha, UpdateChannel::Beta, UpdateChannel::Rc}) {
        EXPECT_FALSE(zu::prompt_cooldown_elapsed(last, channel, last + 86399));
        EXPECT_TRUE(zu::prompt_cooldown_elapsed(last, channel, last + 86400));
    }
    // A prompt "in the future": the clock went back.
    EXPECT_TRUE(zu::prompt_cooldown_elapsed(last, UpdateChannel::Stable, last - 1));
}

TEST(NotificationGate, ShowsANewVersionOnceAndRemembersIt) {
    Gate gate;
    gate.load();
    EXPECT_TRUE(gate.notify("1.2.0", UpdateChannel::Stable, false));
    EXPECT_EQ(gate.opened, 1);
    EXPECT_EQ(read_text(gate.data() / "last_notified_update.json"),
              "{\n  \"stable\": \"1.2.0\"\n}");
    EXPECT_EQ(read_text(gate.data() / "update_prompt_throttle.json"),
              "{\n  \"last_prompt_at\": 1700000000\n}");
    EXPECT_EQ(
        gate.sink->events(),
        (std::vector<std::string>{
            R"({"kind":"notification_shown","version":"1.2.0","delivery_status":"sent","install_kind":"appimage"})"}));

    // The same version again, automatic or manual, long after: nothing.
    gate.now += std::uint64_t{10} * 86400;
    EXPECT_FALSE(gate.notify("1.2.0", UpdateChannel::Stable, false));
    EXPECT_FALSE(gate.notify("1.2.0", UpdateChannel::Stable, true));
    EXPECT_EQ(gate.opened, 1);

    // What was shown survives a restart.
    gate.load();
    EXPECT_FALSE(gate.notify("1.2.0", UpdateChannel::Stable, true));
    EXPECT_TRUE(gate.notify("1.2.1", UpdateChannel::Stable, false));
    EXPECT_EQ(gate.opened, 2);
}

TEST(NotificationGate, AutomaticChecksWaitForTheCooldownManualOnesRestartIt) {
    Gate gate;
    gate.load();
    ASSERT_TRUE(gate.notify("1.2.0", UpdateChannel::Stable, false));

    gate.now = kNow + 259199;  // 2 days 23:59:59
    EXPECT_FALSE(gate.notify("1.2.1", UpdateChannel::Stable, false));
    EXPECT_EQ(gate.sink->events().back(), "update_prompt_suppressed");
    EXPECT_FALSE(fs::exists(gate.data() / "skipped_version.json"));
    EXPECT_EQ(read_text(gate.data() / "last_notified_update.json"),
              "{\n  \"stable\": \"1.2.0\"\n}");

    gate.now = kNow + 259200;
    EXPECT_TRUE(gate.notify("1.2.1", UpdateChannel::Stable, false));

    // A manual check inside the cooldown opens the window and restarts the cooldown.
    gate.now += 60;
    EXPECT_TRUE(gate.notify("1.2.2", UpdateChannel::Stable, true));
    EXPECT_EQ(gate.context->throttle.last_prompt_at(), gate.now);
    EXPECT_EQ(gate.opened, 3);

    // Beta counts one day.
    gate.now += 86399;
    EXPECT_FALSE(gate.notify("2.0.0-beta.1", UpdateChannel::Beta, false));
    gate.now += 1;
    EXPECT_TRUE(gate.notify("2.0.0-beta.1", UpdateChannel::Beta, false));
    EXPECT_EQ(read_text(gate.data() / "last_notified_update.json"),
              "{\n  \"beta\": \"2.0.0-beta.1\",\n  \"stable\": \"1.2.2\"\n}");
}

TEST(NotificationGate, SkippedVersionsAreNeverShownOnTheirChannel) {
    Gate gate;
    fs::create_directories(gate.data());
    write(gate.data() / "skipped_version.json", R"({"stable": "1.2.0"})");
    gate.load();
    EXPECT_FALSE(gate.notify("1.2.0", UpdateChannel::Stable, true));
    EXPECT_FALSE(gate.notify("1.2.0", UpdateChannel::Stable, false));
    EXPECT_EQ(gate.opened, 0);
    EXPECT_TRUE(gate.sink->events().empty());
    EXPECT_TRUE(gate.notify("1.2.0", UpdateChannel::Beta, false));
    // A skip made while running (the skip command) counts at once.
    ASSERT_TRUE(gate.context->skipped.set_and_save("beta", "2.0.0-beta.2"));
    EXPECT_EQ(read_text(gate.data() / "skipped_version.json"),
              "{\n  \"beta\": \"2.0.0-beta.2\",\n  \"stable\": \"1.2.0\"\n}");
    EXPECT_FALSE(gate.notify("2.0.0-beta.2", UpdateChannel::Beta, true));
}

TEST(NotificationGate, AWindowThatDoesNotOpenIsReportedAndNotRemembered) {
    zq_testing::LogCapture logs("update_scheduler=warn");
    Gate gate;
    gate.load();
    gate.open_failure = "no display";
    EXPECT_FALSE(gate.notify("1.2.0", UpdateChannel::Stable, false));
    EXPECT_TRUE(logs.logged({"failed to open updater window", "no display"}));
    EXPECT_EQ(
        gate.sink->events(),
        (std::vector<std::string>{
            R"({"kind":"notification_shown","version":"1.2.0","delivery_status":"send_failed","install_kind":"appimage"})"}));
    EXPECT_FALSE(fs::exists(gate.data() / "last_notified_update.json"));
    EXPECT_FALSE(fs::exists(gate.data() / "update_prompt_throttle.json"));
    // The next check tries again.
    gate.open_failure.reset();
    EXPECT_TRUE(gate.notify("1.2.0", UpdateChannel::Stable, false));
}

TEST(NotificationGate, AFailedSaveIsLoggedAndTheGateFollowsMemory) {
    zq_testing::LogCapture logs("update_scheduler=warn");
    Gate gate;
    gate.load();
    // The data folder cannot be made: a file stands in its place.
    write(gate.data(), "x");
    EXPECT_TRUE(gate.notify("1.2.0", UpdateChannel::Stable, false));
    EXPECT_TRUE(logs.logged({"failed to persist last_notified_update.json"}));
    EXPECT_TRUE(logs.logged({"failed to persist update_prompt_throttle.json"}));
    EXPECT_FALSE(gate.notify("1.2.0", UpdateChannel::Stable, false));
    EXPECT_FALSE(gate.notify("1.2.1", UpdateChannel::Stable, false));  // cooldown in memory
}
