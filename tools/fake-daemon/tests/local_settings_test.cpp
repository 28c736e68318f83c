// The local daemon's settings file (shared with the shell), this device's one name, the history
// kept to the retention policy (and only to one the user chose), and the storage figures it
// measures.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <zq_daemon_contract/settings.hpp>
#include <zq_desktop/shell_settings/shell_settings.hpp>
#include <zq_testing/eventually.hpp>
#include <zq_testing/files.hpp>
#include <zq_testing/temp_folder.hpp>

#include "local_daemon_fixture.hpp"
#include "session_client.hpp"

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using zq_testing::eventually;
using zq_testing::read_text;
using zq_testing::write_text;

std::string host_name() {
    char name[256] = {};
    EXPECT_EQ(::gethostname(name, sizeof name - 1), 0);
    return name;
}

// A session of the pages' kind on one stand-in.
class Session : public SessionClient {
  public:
    using SessionClient::SessionClient;
    // GET /settings as the shell reads it; fails the test when the shell could not decode it.
    json::value settings() const {
        auto reply = call("GET", "/settings");
        EXPECT_EQ(reply.status, 200u) << reply.body;
        auto decoded = zq_daemon_contract::read_settings_envelope(reply.body);
        EXPECT_TRUE(decoded) << "the shell cannot decode GET /settings: "
                             << (decoded ? "" : decoded.error()) << "\n"
                             << reply.body;
        return json::parse(reply.body).at("data");
    }
    std::string capture(const std::string& text,
                        std::optional<std::int64_t> active_time = {}) const {
        json::object record{{"text", text}};
        if (active_time) record["activeTime"] = *active_time;
        auto reply =
            daemon_.control("POST", "/__control/clipboard/capture", json::serialize(record));
        EXPECT_TRUE(reply && reply->status == 200u);
        return reply ? std::string(json::parse(reply->body).at("id").as_string()) : std::string();
    }
    std::vector<json::object> entries() const {
        std::vector<json::object> out;
        const auto listed = data("GET", "/clipboard/entries?limit=100000");
        for (const auto& entry : listed.as_array()) out.push_back(entry.as_object());
        return out;
    }
};

class LocalSettings : public LocalDaemonFixture {
  protected:
    fs::path settings_path() const { return data_dir() / "settings.json"; }
};

TEST_F(LocalSettings, ARefusedFileStaysAsItIsAndAReadableOneKeepsWhatItHolds) {
    struct Case {
        std::string name;
        std::string text;
        bool refused;
        // Why the log says it was refused.
        std::string why = {};
        // For a readable file: texts its bytes must still hold after the run.
        std::vector<std::string> kept = {};
        bool linked = false;
    };
    const std::vector<Case> cases{
        {"a repeated member",
         R"({"general":{"language":"de-DE","user_note":"mine"},"general":{"theme":"dark"}})", true,
         "duplicate field `general`"},
        {"a repeated member outside the shell's sections",
         R"({"general":{"language":"de-DE"},"retention_policy":{"enabled":true,"enabled":false}})",
         true, "/retention_policy/enabled"},
        {"a wrong type", R"({"general":{"language":5}})", true, "invalid type"},
        {"a wrong type the daemon's record refuses", R"({"pairing":{"max_retries":256}})", true,
         "maxRetries"},
        {"an enumeration value outside its list", R"({"general":{"startup_mode":"hidden"}})", true,
         "unknown variant, expected one of `normal`"},
        {"an enumeration value the daemon's record refuses", R"({"general":{"theme":"Dark"}})",
         true, "unknown variant, expected one of `light`"},
        {"trailing text", R"({"general":{"language":"de-DE"}} and more)", true,
         "is not used (extra data)"},
        {"not JSON at all", R"({"general":)", true, "is not used (incomplete JSON)"},
        {"a newer version's file", R"({"schema_version":7,"general":{}})", true, "newer version"},
        {"a section in positional form", R"({"general":[true,"silent"]})", true,
         "settings.general must be a JSON object"},
        {"long number text",
         R"({"general":{"language":"de-DE"},"shell_only":{"ratio":0.1,)"
         R"("big":123456789012345678901234567890,"exp":1.0e2,"neg":-0.0}})",
         false,
         "",
         {"0.1", "123456789012345678901234567890", "1.0e2", "-0.0"}},
        {"an unknown member",
         R"({"general":{"language":"de-DE","user_note":"keep me"},"shell_only":{"kept":[1,2.50]}})",
         false,
         "",
         {R"("user_note": "keep me")", "shell_only", "2.50"}},
        {"a symbolic link",
         R"({"general":{"language":"de-DE"},"shell_only":{"ratio":0.1}})",
         false,
         "",
         {"0.1"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path() / ".local");
        fs::remove(home.path() / "dezuvov.log");
        fs::create_directories(data_dir());
        const auto real = c.linked ? home.path() / "elsewhere" / "settings.json" : settings_path();
        write_text(real, c.text);
        if (c.linked) fs::create_symlink(real, settings_path());

        {
            auto daemon = start();
            ASSERT_TRUE(daemon);
            Session session(*daemon);
            auto served = session.settings();
            EXPECT_EQ(served.at("general").at("language"),
                      c.refused ? json::value(nullptr) : json::value("de-DE"))
                << "a refused file gives the defaults";
            // A change through the API applies to this run either way.
            session.data("PUT", "/settings", R"({"general":{"theme":"dark"}})");
            EXPECT_EQ(session.settings().at("general").at("theme"), "dark");
            ASSERT_TRUE(daemon->terminate());
        }

        EXPECT_TRUE(fs::is_regular_file(real));
        const auto after = read_text(real);
        if (c.refused) {
            EXPECT_EQ(after, c.text) << "byte for byte as it was";
            const auto said = log().find("is not used (");
            EXPECT_NE(said, std::string::npos) << "one line says why: " << log();
            EXPECT_NE(log().find(c.why, said), std::string::npos) << log();
            for (const auto& item : fs::directory_iterator(data_dir()))
                EXPECT_EQ(item.path().filename().string().find("settings.json."), std::string::npos)
                    << "nothing beside it: " << item.path();
            continue;
        }
        if (c.linked) {
            EXPECT_TRUE(fs::is_symlink(settings_path())) << "the link is still a link";
            EXPECT_EQ(fs::read_symlink(settings_path()), real);
        }
        for (const auto& text : c.kept)
            EXPECT_NE(after.find(text), std::string::npos) << text << " in\n" << after;
        EXPECT_TRUE(zq_desktop::shell_settings::parse_stored_settings(after))
            << "the shell still reads it:\n"
            << after;
        auto file = json::parse(after);
        EXPECT_EQ(file.at("general").at("theme"), "dark") << "the change is kept";
        EXPECT_EQ(file.at("general").at("language"), "de-DE");

        auto again = start();
        ASSERT_TRUE(again);
        EXPECT_EQ(Session(*again).settings().at("general").at("theme"), "dark");
        ASSERT_TRUE(again->terminate());
        EXPECT_EQ(read_text(real), after) << "a start with nothing changed writes nothing";
    }
}

TEST_F(LocalSettings, AChangeTheShellCouldNotReadIsRefusedWhole) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    Session session(*daemon);
    for (const auto* patch : {R"({"general":{"language":5}})", R"({"general":{"theme":"Dark"}})",
                              R"({"pairing":{"maxRetries":300},"general":{"language":"fr-FR"}})"}) {
        SCOPED_TRACE(patch);
        auto reply = session.call("PUT", "/settings", patch);
        EXPECT_EQ(reply.status, 400u) << reply.body;
        EXPECT_EQ(session.settings().at("general").at("language"), nullptr) << "nothing applied";
    }
    ASSERT_TRUE(daemon->terminate());
    EXPECT_TRUE(zq_desktop::shell_settings::parse_stored_settings(read_text(settings_path())));
}

TEST_F(LocalSettings, DevicesAndSettingsShowOneDeviceName) {
    auto names = [](const Session& session) {
        return std::pair{
            std::string(session.data("GET", "/device/me").at("deviceName").as_string()),
            std::string(session.settings().at("general").at("deviceName").as_string())};
    };
    // A fresh home: until the shell names the device in settings.json, both show the name it
    // will write there.
    auto daemon = start();
    ASSERT_TRUE(daemon);
    Session session(*daemon);
    EXPECT_EQ(names(session), std::pair(host_name(), host_name()));

    // The shell's device-name step writes the file after the daemon read it.
    auto file = json::parse(read_text(settings_path())).as_object();
    file["general"].as_object()["device_name"] = "Desk From The Shell";
    write_text(settings_path(), json::serialize(file));
    EXPECT_EQ(names(session),
              std::pair(std::string("Desk From The Shell"), std::string("Desk From The Shell")));

    session.data("PUT", "/settings", R"({"general":{"deviceName":"Renamed Desk"}})");
    EXPECT_EQ(names(session), std::pair(std::string("Renamed Desk"), std::string("Renamed Desk")));
    ASSERT_TRUE(daemon->terminate());
    EXPECT_EQ(json::parse(read_text(settings_path())).at("general").at("device_name"),
              "Renamed Desk");
    EXPECT_EQ(read_text(data_dir() / "state.json").find("This Desk"), std::string::npos)
        << "no second name kept beside it";

    // A file the daemon refuses still names the device.
    write_text(settings_path(), R"({"general":{"device_name":"Named Anyway","language":5}})");
    auto again = start();
    ASSERT_TRUE(again);
    EXPECT_EQ(names(Session(*again)),
              std::pair(std::string("Named Anyway"), std::string("Named Anyway")));
}

TEST_F(LocalSettings, TheHistoryKeepsToTheRetentionPolicy) {
    const auto day_ms = std::int64_t{86'400'000};
    struct Case {
        std::string name;
        std::string policy;
        // Entries captured oldest first: whether each is two days old and whether it is a
        // favourite; `remaining` lists the indexes left, newest first.
        std::vector<std::pair<bool, bool>> entries;
        std::vector<int> remaining;
        std::string logged = {};
    };
    const std::vector<Case> cases{
        {"by count, favourites spared and not counted",
         R"({"enabled":true,"rules":[{"byCount":{"maxItems":2}}],"skipPinned":true,)"
         R"("evaluation":"anyMatch"})",
         {{false, true}, {false, false}, {false, false}, {false, true}, {false, false}},
         {4, 3, 2, 0}},
        {"by count, favourites like any entry",
         R"({"enabled":true,"rules":[{"byCount":{"maxItems":2}}],"skipPinned":false,)"
         R"("evaluation":"anyMatch"})",
         {{false, true}, {false, false}, {false, false}, {false, true}, {false, false}},
         {4, 3}},
        {"by age or by count",
         R"({"enabled":true,"rules":[{"byAge":{"maxAge":86400}},{"byCount":{"maxItems":3}}],)"
         R"("skipPinned":true,"evaluation":"anyMatch"})",
         {{true, false},
          {true, true},
          {false, false},
          {false, false},
          {false, false},
          {false, false}},
         {5, 4, 3, 1}},
        {"by age and by count",
         R"({"enabled":true,"rules":[{"byAge":{"maxAge":86400}},{"byCount":{"maxItems":2}}],)"
         R"("skipPinned":true,"evaluation":"allMatch"})",
         {{true, false}, {true, false}, {false, false}, {false, false}, {true, false}},
         {4, 3, 2}},
        {"off",
         R"({"enabled":false,"rules":[{"byCount":{"maxItems":1}}],"skipPinned":true,)"
         R"("evaluation":"anyMatch"})",
         {{true, false}, {false, false}, {false, false}},
         {2, 1, 0}},
        {"a kind it cannot judge",
         R"({"enabled":true,"rules":[{"byTotalSize":{"maxBytes":1}},{"byCount":{"maxItems":2}}],)"
         R"("skipPinned":true,"evaluation":"anyMatch"})",
         {{false, false}, {false, false}, {false, false}},
         {2, 1},
         "rules of kind `byTotalSize` are kept in the policy but not applied here"},
        {"a kind it cannot judge, all of them",
         R"({"enabled":true,"rules":[{"sensitive":{"maxAge":1}},{"byCount":{"maxItems":1}}],)"
         R"("skipPinned":true,"evaluation":"allMatch"})",
         {{false, false}, {false, false}, {false, false}},
         {2, 1, 0},
         "rules of kind `sensitive`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path() / ".local");
        fs::remove(home.path() / "dezuvov.log");
        auto daemon = start();
        ASSERT_TRUE(daemon);
        Session session(*daemon);
        session.data("PUT", "/settings",
                     R"({"retentionPolicy":{"enabled":false,"rules":[],"skipPinned":true,)"
                     R"("evaluation":"anyMatch"}})");
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const auto [old, favourite] = c.entries[i];
            ids.push_back(
                session.capture("entry " + std::to_string(i), old ? now - 2 * day_ms : now - 1000));
            if (favourite)
                session.data("POST", "/clipboard/entries/" + ids.back() + "/favorite",
                             R"({"isFavorited":true})");
        }
        // A new policy applies at once.
        session.data("PUT", "/settings", R"({"retentionPolicy":)" + c.policy + "}");
        std::vector<std::string> expected;
        for (int index : c.remaining) expected.push_back(ids[static_cast<std::size_t>(index)]);
        auto remaining = [](const Session& s) {
            std::vector<std::string> out;
            for (const auto& entry : s.entries()) out.emplace_back(entry.at("id").as_string());
            return out;
        };
        EXPECT_EQ(remaining(session), expected);
        if (!c.logged.empty()) {
            EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        }
        ASSERT_TRUE(daemon->terminate());

        // The store followed, and a start applies the same policy to the same result.
        auto again = start();
        ASSERT_TRUE(again);
        EXPECT_EQ(remaining(Session(*again)), expected);
        ASSERT_TRUE(again->terminate());
    }
}

// A history an earlier run kept: `count` text entries, the `old` oldest of them 60 days old and the
// rest from the last day, newest on top.
void keep_history(const fs::path& store, int count, int old) {
    fs::create_directories(store.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    std::string sql =
        "PRAGMA journal_mode=WAL; PRAGMA user_version=1; BEGIN;"
        "CREATE TABLE entries (id TEXT PRIMARY KEY, position INTEGER NOT NULL, record TEXT NOT "
        "NULL);"
        "CREATE INDEX entries_by_position ON entries(position);";
    for (int i = 0; i < count; ++i) {
        const auto active = i < old ? now - std::int64_t{60} * 86'400'000 - i
                                    : now - std::int64_t{60'000} * (count - i);
        const auto id = "kept-" + std::to_string(i);
        sql += "INSERT INTO entries VALUES ('" + id + "', " + std::to_string(i + 1) + ", '" +
               json::serialize(json::object{{"id", id},
                                            {"kind", "text"},
                                            {"text", "kept entry " + std::to_string(i)},
                                            {"activeTime", active}}) +
               "');";
    }
    sql += "COMMIT;";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The body of a save from the Settings page: the whole record it was served with the fields of one
// section changed, less what the daemon and the shell own, the shortcut map nested as `shortcuts`.
json::object page_save(json::object record, std::string_view section, const json::value& fields) {
    for (const auto& [field, value] : fields.as_object())
        record.at(section).as_object()[field] = value;
    record.erase("schemaVersion");
    record.at("general").as_object().erase("autoStart");
    record.at("security").as_object().erase("passphraseConfigured");
    record.at("pairing").as_object().erase("protocolVersion");
    record.at("network").as_object().erase("customRelayUrls");
    record["keyboardShortcuts"] = json::object{{"shortcuts", record.at("keyboardShortcuts")}};
    return record;
}

TEST_F(LocalSettings, OnlyAPolicyTheUserChoseRemovesHistory) {
    // While held: the defaults' policy with retention off, every member, whole numbers.
    const std::string held_policy =
        R"({"enabled":false,"rules":[{"byAge":{"maxAge":2592000}},{"byCount":{"maxItems":1000}}],)"
        R"("skipPinned":true,"evaluation":"anyMatch"})";
    struct Save {
        std::string name;
        std::string section;
        std::string fields;
    };
    const std::vector<Save> other_saves{
        {"a theme", "general", R"({"theme":"dark"})"},
        {"a language", "general", R"({"language":"ja-JP"})"},
        {"a device name", "general", R"({"deviceName":"Renamed Here"})"},
        {"the first-run notice's Disable", "general",
         R"({"telemetryEnabled":false,"usageAnalyticsEnabled":false})"},
    };
    const std::string off = R"("retention_policy":{"enabled":false,"rules":[],"skip_pinned":true,)"
                            R"("evaluation":"anyMatch"})";
    const std::string on =
        R"("retention_policy":{"enabled":true,"rules":[{"by_age":{"max_age":2592000}},)"
        R"({"by_count":{"max_items":1000}}],"skip_pinned":true,"evaluation":"anyMatch"})";
    struct Case {
        std::string name;
        std::string text;
        bool refused;
        // Entries after the start and after one more copy.
        std::size_t at_start;
        std::size_t after_copy;
        bool unreadable = false;
    };
    const std::vector<Case> cases{
        {"a repeated member",
         R"({"general":{"language":"de-DE"},"general":{"language":"fr-FR"},)" + off + "}", true,
         1500, 1501},
        {"a theme written in capitals", R"({"general":{"theme":"Dark"},)" + off + "}", true, 1500,
         1501},
        {"a newer version's file", R"({"schema_version":2,)" + off + "}", true, 1500, 1501},
        {"a file it may not read", "{" + off + "}", true, 1500, 1501, true},
        {"a readable file turning retention off", "{" + off + "}", false, 1500, 1501},
        {"a readable file turning retention on", "{" + on + "}", false, 900, 901},
        {"a readable file without a retention policy", R"({"general":{"language":"de-DE"}})", false,
         900, 901},
    };
    // As root the mode of a file stops no read: the stand-in runs without the capabilities that
    // override it, as a user's daemon would.
    const auto without_override = home.path() / "without-override.sh";
    write_text(without_override,
               "#!/bin/sh\nexec setpriv --inh-caps=-dac_override,-dac_read_search "
               "--bounding-set=-dac_override,-dac_read_search -- " ZQ_FAKE_DAEMON_PATH " \"$@\"\n");
    fs::permissions(without_override, fs::perms::owner_all);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path() / ".local");
        fs::remove(home.path() / "dezuvov.log");
        keep_history(data_dir() / "history.sqlite3", 1500, 600);
        write_text(settings_path(), c.text);
        if (c.unreadable) fs::permissions(settings_path(), fs::perms::none);
        std::unique_ptr<FakeDaemonProcess> daemon;
        if (c.unreadable && ::geteuid() == 0) {
            auto started = FakeDaemonProcess::start({.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}},
                                                     .home = home.path(),
                                                     .executable = without_override});
            ASSERT_TRUE(started) << (started ? "" : started.error()) << "\n" << log();
            daemon = std::move(*started);
        } else {
            daemon = start();
        }
        ASSERT_TRUE(daemon);
        Session session(*daemon);
        EXPECT_EQ(session.entries().size(), c.at_start);
        session.capture("a new copy");
        EXPECT_EQ(session.entries().size(), c.after_copy);
        EXPECT_EQ(occurrences(log(), "retention: held"), c.refused ? 1u : 0u) << log();
        if (c.refused) {
            EXPECT_NE(log().find("is not used"), std::string::npos) << log();
            if (c.unreadable) {
                EXPECT_NE(log().find("ermission denied"), std::string::npos) << log();
            }
            // Settings shows what happens: retention off, with the defaults' rules.
            EXPECT_EQ(session.settings().at("retentionPolicy"), json::parse(held_policy));
            // Saves of other settings carry the policy they were served: the hold stays.
            for (const auto& save : other_saves) {
                SCOPED_TRACE(save.name);
                session.data("PUT", "/settings",
                             json::serialize(page_save(session.settings().as_object(), save.section,
                                                       json::parse(save.fields))));
                EXPECT_EQ(session.entries().size(), 1501u);
            }
            EXPECT_EQ(session.settings().at("retentionPolicy"), json::parse(held_policy));
            // A change that leaves retention off lifts the hold and still removes nothing.
            session.data("PUT", "/settings", R"({"retentionPolicy":{"skipPinned":false}})");
            EXPECT_EQ(session.entries().size(), 1501u);
            // Switching it on in Settings is the user's choice: it applies at once, and to the
            // next copies.
            session.data(
                "PUT", "/settings",
                json::serialize(page_save(session.settings().as_object(), "retentionPolicy",
                                          json::parse(R"({"enabled":true})"))));
            EXPECT_EQ(session.entries().size(), 901u);
            session.data("PUT", "/settings",
                         R"({"retentionPolicy":{"enabled":true,"rules":[{"byCount":)"
                         R"({"maxItems":10}}],"skipPinned":true,"evaluation":"anyMatch"}})");
            session.capture("one more copy");
            EXPECT_EQ(session.entries().size(), 10u);
        }
        ASSERT_TRUE(daemon->terminate());
        if (c.unreadable) fs::permissions(settings_path(), fs::perms::owner_read);
        if (c.refused) {
            EXPECT_EQ(read_text(settings_path()), c.text) << "a refused file is left as it is";
        }
    }
}

TEST_F(LocalSettings, ACountOfFiftyHoldsAfterAThousandCopies) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    Session session(*daemon);
    session.data("PUT", "/settings",
                 R"({"retentionPolicy":{"enabled":true,"rules":[{"byCount":{"maxItems":50}}],)"
                 R"("skipPinned":true,"evaluation":"anyMatch"}})");
    std::vector<std::string> favourites;
    for (int i = 0; i < 1000; ++i) {
        auto id = session.capture("copy " + std::to_string(i));
        if (i == 3 || i == 400 || i == 990) {
            favourites.push_back(id);
            session.data("POST", "/clipboard/entries/" + id + "/favorite",
                         R"({"isFavorited":true})");
        }
    }
    auto check = [&](const Session& s) {
        auto entries = s.entries();
        ASSERT_EQ(entries.size(), 53u) << "50 entries plus the three favourites";
        int plain = 0;
        for (const auto& entry : entries) {
            const bool favourite = entry.at("isFavorited").as_bool();
            if (!favourite) ++plain;
            EXPECT_EQ(favourite,
                      std::ranges::count(favourites, std::string(entry.at("id").as_string())) == 1);
        }
        EXPECT_EQ(plain, 50);
        EXPECT_EQ(entries.front().at("preview"), "copy 999") << "the newest kept";
    };
    check(session);
    ASSERT_TRUE(daemon->terminate());
    auto again = start();
    ASSERT_TRUE(again);
    check(Session(*again));
}

TEST_F(LocalSettings, StorageFiguresAreMeasured) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    Session session(*daemon);
    for (int i = 0; i < 20; ++i) session.capture(std::string(4000, static_cast<char>('a' + i)));
    const auto logs_dir = data_dir() / "logs";
    write_text(logs_dir / "morvessa-daemon.json.2026-01-01", std::string(1234, 'l'));
    write_text(logs_dir / "morvessa-gui.json.2026-01-01", std::string(999, 'g'));

    auto size_of = [](const fs::path& path) -> std::uint64_t {
        std::error_code ec;
        auto size = fs::file_size(path, ec);
        return ec ? 0 : size;
    };
    std::uint64_t database = 0;
    std::uint64_t logs = 0;
    json::value stats;
    // The daemon may be writing its own log meanwhile: its figures match the files once they
    // stand still.
    EXPECT_TRUE(eventually(
        [&] {
            stats = session.data("GET", "/storage/stats");
            database = 0;
            for (const auto* suffix : {"", "-wal", "-shm"})
                database += size_of(data_dir() / (std::string("history.sqlite3") + suffix));
            logs = 0;
            for (const auto& item : fs::directory_iterator(logs_dir))
                if (item.path().filename().string().starts_with("morvessa-daemon.json."))
                    logs += size_of(item.path());
            return stats.at("databaseBytes") == database && stats.at("logsBytes") == logs;
        },
        std::chrono::seconds(30)))
        << stats;
    EXPECT_GT(database, 80'000u);
    EXPECT_GE(logs, 1234u);
    EXPECT_EQ(stats.at("vaultBytes"), 0);
    EXPECT_EQ(stats.at("cacheBytes"), 0);
    EXPECT_EQ(stats.at("totalBytes"), database + logs);
}

}  // namespace
}  // namespace fake_daemon::testing
