// Every small file the shell reads, replaced by something that is no readable file of a sensible
// size: each reader answers at once as it answers an unreadable file, and leaves the thing there
// exactly as it found it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <zq_daemon_process/records.hpp>
#include <zq_desktop/shell_settings/shell_settings.hpp>
#include <zq_platform/device_id.hpp>
#include <zq_platform/small_file.hpp>
#include <zq_testing/damaged_file.hpp>
#include <zq_testing/file_access.hpp>
#include <zq_testing/log_capture.hpp>
#include <zq_testing/temp_folder.hpp>

#include "app/shell.hpp"
#include "desktop_theme/desktop_theme.hpp"
#include "updater/notify_gate.hpp"
#include "visual_effects_storage.hpp"

namespace fs = std::filesystem;
using zq_testing::Damage;

namespace {

// What a reader gave, checked against what it gives an unreadable file: empty when it matches,
// otherwise what it gave instead.
using Check = std::function<std::string(const fs::path& data_dir, const fs::path& file,
                                        const zq_testing::LogCapture& logs)>;

struct Reader {
    std::string name;  // the file, and which reader when two read it
    std::string file;
    std::uint64_t limit;  // the size the reader allows that file
    std::string content;  // what the unreadable (mode 000) file holds: a valid record
    Check check;
};

std::string expect_error_starting(bool failed, const std::string& error, const std::string& start) {
    if (!failed) return "it succeeded";
    if (error.rfind(start, 0) != 0) return "error \"" + error + "\"";
    return {};
}

std::string expect_logged(const zq_testing::LogCapture& logs,
                          std::initializer_list<std::string_view> texts) {
    if (logs.logged(texts)) return {};
    std::string lines;
    for (const auto& line : logs.lines()) lines += "\n  " + line;
    return "no such warning among:" + lines;
}

const char* kConn =
    R"({"format":1,"host":"127.0.0.1","port":1,"token":"t","pid":1,"startedAtMs":1})";

std::vector<Reader> readers() {
    namespace dp = zq_daemon_process;
    const auto conn_check = [](const fs::path&, const fs::path& file,
                               const zq_testing::LogCapture&) {
        auto read = dp::read_conn_file(file);
        return expect_error_starting(!read, read ? "" : read.error().message(),
                                     "failed to read daemon connection file at " + file.string());
    };
    const auto store_check = [](std::string file_name) -> Check {
        return [file_name](const fs::path& dir, const fs::path& file,
                           const zq_testing::LogCapture& logs) -> std::string {
            auto stores = zq_shell::updater::load_notify_stores(dir);
            if (!stores.skipped.empty() || !stores.last_notified.empty() ||
                stores.throttle.last_prompt_at)
                return "a store is not empty";
            return expect_logged(
                logs, {"failed to read " + file_name + "; treating as empty", file.string()});
        };
    };
    return {
        {"settings.json (start-up settings)", "settings.json", zq_platform::kSettingsFileLimit,
         R"({"general":{"startup_mode":"silent"}})",
         [](const fs::path&, const fs::path& file, const zq_testing::LogCapture&) {
             auto read = zq_desktop::shell_settings::read_shell_settings(file);
             return expect_error_starting(!read, read ? "" : read.error(),
                                          "failed to read " + file.string());
         }},
        {"settings.json (device name)", "settings.json", zq_platform::kSettingsFileLimit,
         R"({"general":{}})",
         [](const fs::path&, const fs::path& file, const zq_testing::LogCapture&) {
             auto named = zq_shell::app::initialize_default_device_name(file, "desk");
             return expect_error_starting(!named, named ? "" : named.error(),
                                          "failed to read " + file.string());
         }},
        {"daemon.conn", "daemon.conn", zq_platform::kRecordFileLimit, kConn, conn_check},
        {"daemon-startup.conn", "daemon-startup.conn", zq_platform::kRecordFileLimit, kConn,
         conn_check},
        {".daemon-pid", ".daemon-pid", zq_platform::kRecordFileLimit, "4242",
         [](const fs::path&, const fs::path& file, const zq_testing::LogCapture&) {
             auto read = dp::read_pid_metadata_at(file);
             return expect_error_starting(!read, read ? "" : read.error().message(),
                                          "failed to read daemon pid file " + file.string());
         }},
        {".dezuvov-handover.json", ".dezuvov-handover.json", zq_platform::kRecordFileLimit,
         R"({"target_mode":"x","generation":1})",
         [](const fs::path& dir, const fs::path& file, const zq_testing::LogCapture& logs) {
             if (dp::read_handover_record(dir)) return std::string("a record was read");
             return expect_logged(logs,
                                  {"failed to read handover record; ignoring", file.string()});
         }},
        {"device_id.txt", "device_id.txt", zq_platform::kRecordFileLimit,
         "0f8fad5b-d9cb-469f-a165-70867728950e",
         [](const fs::path& dir, const fs::path& file, const zq_testing::LogCapture&) {
             auto id = zq_platform::load_or_create_device_id(dir);
             return expect_error_starting(!id, id ? "" : id.error().message,
                                          "read device_id file failed: " + file.string());
         }},
        {"desktop-preferences.json", "desktop-preferences.json", zq_platform::kRecordFileLimit,
         R"({"followOmarchyTheme":true})",
         [](const fs::path& dir, const fs::path& file, const zq_testing::LogCapture& logs) {
             if (zq_shell::desktop_theme::read_follow_preference(dir))
                 return std::string("the choice was read as true");
             return expect_logged(logs, {"Unable to load desktop preferences",
                                         "preference_read_failed", file.string()});
         }},
        {"visual-effects.json", "visual-effects.json", zq_platform::kVisualEffectsFileLimit,
         R"({"schemaVersion":1,"mode":"smooth"})",
         [](const fs::path&, const fs::path& file, const zq_testing::LogCapture& logs) {
             auto loaded = zq_shell::visual_effects::read_visual_effects_preferences(file);
             if (loaded.writable) return std::string("it is writable");
             if (loaded.record.mode != zq_shell::visual_effects::StoredEffects{}.mode)
                 return std::string("a mode was read");
             // The format's own text for an oversized file; the path for every other failure.
             const bool large = zq_platform::read_small_file(file, 4096).error().fault ==
                                zq_platform::SmallFileFault::too_large;
             return expect_logged(
                 logs, {"visual preferences unavailable; preserving file", "visual_effects_read",
                        large ? "preferences too large" : file.string()});
         }},
        {"skipped_version.json", "skipped_version.json", zq_platform::kRecordFileLimit,
         R"({"stable":"1.0.0"})", store_check("skipped_version.json")},
        {"last_notified_update.json", "last_notified_update.json", zq_platform::kRecordFileLimit,
         R"({"stable":"1.0.0"})", store_check("last_notified_update.json")},
        {"update_prompt_throttle.json", "update_prompt_throttle.json",
         zq_platform::kRecordFileLimit, R"({"last_prompt_at":5})",
         store_check("update_prompt_throttle.json")},
    };
}

TEST(DamagedDataFolder, EveryReaderAnswersAtOnceAndLeavesTheFileAsItWas) {
    zq_testing::LogCapture logs("debug");
    ASSERT_TRUE(logs.installed());
    for (const auto& reader : readers()) {
        for (Damage damage : zq_testing::kEveryDamage) {
            const std::string label = reader.name + " as " + std::string(damage_name(damage));
            SCOPED_TRACE(label);
            zq_testing::TempFolder dir("zq-damaged");
            const auto file = dir / reader.file;
            zq_testing::plant_damage(file, damage, reader.limit, reader.content);
            const auto before = zq_testing::path_state(file);
            const auto folder_before = zq_testing::path_state(dir.path());
            logs.clear();

            std::string outcome;
            {
                // As an ordinary user meets a mode-000 file; the reader's thread starts from this
                // one, so it is without the overrides too.
                zq_testing::WithoutFileAccessOverride as_a_user;
                ASSERT_EQ(as_a_user.failure(), "");
                auto call = std::async(std::launch::async,
                                       [&] { return reader.check(dir.path(), file, logs); });
                if (call.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
                    // The reader is stuck on the file and cannot be stopped from here.
                    std::cerr << label << ": still reading after 2 s\n";
                    std::abort();
                }
                outcome = call.get();
            }
            EXPECT_EQ(outcome, "");
            EXPECT_EQ(zq_testing::path_state(file), before)
                << describe(zq_testing::path_state(file)) << " / was " << describe(before);
            // Nothing written beside it either: no new identifier, no temporary file.
            EXPECT_EQ(zq_testing::path_state(dir.path()).entries, folder_before.entries);
        }
    }
}

}  // namespace
