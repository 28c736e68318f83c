// The kept history of the local daemon when its file is damaged or held by another process: every
// row it can read is served, a row it cannot read is skipped and left in the file, positions never
// wrap, a busy store is waited for, one it cannot open stops the start untouched, and a healthy
// history is never set aside.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>
#include <zq/base64.hpp>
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
using namespace std::chrono_literals;

std::vector<fs::path> moved_aside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(dir))
        if (item.path().filename().string().find(".unreadable-") != std::string::npos)
            found.push_back(item.path());
    return found;
}

// Runs SQL on the store as another program would.
void run_sql(const fs::path& store, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << "\n"
        << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

std::int64_t row_count(const fs::path& store) {
    sqlite3* db = nullptr;
    sqlite3_open(store.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entries", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// Another process holding the store: no one else may read or write it until it lets go.
class StoreLock {
  public:
    explicit StoreLock(const fs::path& store) {
        EXPECT_EQ(sqlite3_open(store.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    ~StoreLock() { release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    void release() {
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

  private:
    sqlite3* db_ = nullptr;
};

class Client : public SessionClient {
  public:
    using SessionClient::SessionClient;
    // The ids of the history, newest first, as the list and as search answer them.
    std::vector<std::string> listed() const {
        std::vector<std::string> ids;
        auto entries = data("GET", "/clipboard/entries?limit=1000");
        if (entries.is_array())
            for (const auto& entry : entries.as_array())
                ids.emplace_back(entry.at("id").as_string());
        return ids;
    }
    std::vector<std::string> searched() const {
        std::vector<std::string> ids;
        auto found = data("GET", "/search/query?query=&limit=1000");
        if (found.is_object())
            for (const auto& hit : found.at("items").as_array())
                ids.emplace_back(hit.at("entryId").as_string());
        return ids;
    }
};

// A capture through the control route, with the daemon's bearer token as a desktop's own
// daemon asks of control callers.
zq::Result<ControlReply, std::string> capture(const FakeDaemonProcess& daemon,
                                              const std::string& body) {
    return daemon.request("POST", "/__control/clipboard/capture", body,
                          {{"Authorization", "Bearer " + daemon.token()}});
}

struct Exit {
    int status = -1;  // as from waitpid; -1 when it had to be stopped
    std::string log;
};

class HistoryStore : public LocalDaemonFixture {
  public:
    fs::path store() const { return data_dir() / "history.sqlite3"; }

    // Runs the stand-in until it ends on its own; one still running after a minute is stopped.
    Exit run_to_exit(const std::map<std::string, std::string>& extra) {
        auto log_path = home.path() / "exit.log";
        std::vector<std::string> env_strings{
            "HOME=" + home.path().string(),
            "XDG_DATA_HOME=" + (home.path() / ".local" / "share").string(),
            "XDG_CONFIG_HOME=" + (home.path() / ".config").string(), "PATH=/usr/bin:/bin",
            "ZQ_FAKE_DAEMON_LOCAL=1"};
        for (const auto& [key, value] : extra)
            env_strings.push_back(std::string(key).append("=").append(value));
        std::vector<char*> envp;
        envp.reserve(env_strings.size() + 1);
        for (auto& entry : env_strings) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string exe = ZQ_FAKE_DAEMON_PATH;
        char* argv[] = {exe.data(), nullptr};
        pid_t child = ::fork();
        if (child == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            int out = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDERR_FILENO);
            ::execve(exe.c_str(), argv, envp.data());
            ::_exit(127);
        }
        Exit result;
        int status = 0;
        const bool ended = eventually(
            [&] {
                auto done = ::waitpid(child, &status, WNOHANG);
                return done == child;
            },
            60s);
        if (ended) {
            result.status = status;
        } else {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        result.log = read_text(log_path);
        return result;
    }

    // A healthy history of three entries, newest first: gamma, beta, alpha.
    std::vector<std::string> keep_three_entries() {
        auto daemon = start();
        if (!daemon) return {};
        for (const auto* text : {"alpha", "beta", "gamma"})
            EXPECT_TRUE(capture(*daemon, json::serialize(json::object{{"text", text}})));
        auto ids = Client(*daemon).listed();
        EXPECT_TRUE(daemon->terminate());
        EXPECT_FALSE(fs::exists(fs::path(store()) += "-wal")) << "a clean stop leaves no log";
        return ids;
    }
};

// A kept record as the stand-in writes one, with `extra` members (or others in their place).
// Recent by default: the stand-in's default retention policy removes entries older than 30 days.
std::string record(std::string_view id, std::string_view text, std::string_view extra = "",
                   std::string_view active = {}) {
    const std::string when =
        active.empty() ? std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count())
                       : std::string(active);
    return R"({"id":")" + std::string(id) + R"(","kind":"text","text":")" + std::string(text) +
           R"(","activeTime":)" + when + std::string(extra) + "}";
}

TEST_F(HistoryStore, ServesEveryRowItCanReadAndStopsOnAStoreItCannotOpen) {
    enum class Outcome { Serves, StopsUntouched, SetAside };
    struct Case {
        std::string name;
        // Spoils the kept history; returns the ids that must be served after the kept ones
        // (newest first), or nothing more.
        std::function<std::vector<std::string>(HistoryStore&, std::vector<std::string>& kept)>
            spoil;
        Outcome outcome = Outcome::Serves;
        std::string logged;  // a text the log must hold
    };
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    const std::vector<Case> cases{
        {"a row with a NULL id and an unreadable record",
         [](HistoryStore& t, auto&) {
             run_sql(t.store(),
                     "INSERT INTO entries (id, position, record) VALUES (NULL, 0, '{\"kind\":');"
                     "INSERT INTO entries (id, position, record) VALUES ('broken', -1, 'x{');");
             return std::vector<std::string>{};
         },
         Outcome::Serves, "skipped entry broken"},
        {"a row missing members",
         [](HistoryStore& t, auto&) {
             run_sql(t.store(),
                     "INSERT INTO entries (id, position, record) VALUES "
                     "('bare', -1, '{\"text\":\"no kind, no time\"}');");
             return std::vector<std::string>{};
         },
         Outcome::Serves, "skipped entry bare"},
        {"wrong types",
         [](HistoryStore& t, auto&) {
             run_sql(t.store(), "INSERT INTO entries (id, position, record) VALUES ('yes', -1, '" +
                                    record("yes", "favourite?", R"(,"isFavorited":"yes")") +
                                    "'), ('late', -2, '" + record("late", "when?", "", R"("x")") +
                                    "'), ('odd', 'high', '" + record("odd", "where?") + "');");
             return std::vector<std::string>{};
         },
         Outcome::Serves, "isFavorited has the wrong type"},
        {"text that is not UTF-8 is repaired",
         [](HistoryStore& t, auto&) {
             run_sql(
                 t.store(),
                 "INSERT INTO entries (id, position, record) VALUES ('latin', -1, "
                 "CAST(X'" +
                     [] {
                         std::string hex;
                         for (unsigned char c : record("latin", "caf\xE9")) {
                             char b[3];
                             static_cast<void>(std::snprintf(b, sizeof b, "%02X", c));
                             hex += b;
                         }
                         return hex;
                     }() +
                     "' AS TEXT));");
             return std::vector<std::string>{"latin"};
         },
         Outcome::Serves, "latin held text that was not UTF-8"},
        {"a row at the last position",
         [kMax](HistoryStore& t, auto& kept) {
             // The oldest entry moved to the very end of the range: it is now the newest.
             run_sql(t.store(), "UPDATE entries SET position = " + std::to_string(kMax) +
                                    " WHERE id = '" + kept.back() + "';");
             std::rotate(kept.rbegin(), kept.rbegin() + 1, kept.rend());
             return std::vector<std::string>{};
         },
         Outcome::Serves, ""},
        {"a lock held past the busy time-out, released within the retries",
         [](HistoryStore&, auto&) { return std::vector<std::string>{}; }, Outcome::Serves,
         "is locked by another process"},
        {"a lasting lock", [](HistoryStore&, auto&) { return std::vector<std::string>{}; },
         Outcome::StopsUntouched, "still locked by another process"},
        {"a -wal folder",
         [](HistoryStore& t, auto&) {
             fs::create_directories(fs::path(t.store()) += "-wal");
             return std::vector<std::string>{};
         },
         Outcome::StopsUntouched, "cannot open the history store"},
        {"a corrupt file",
         [](HistoryStore& t, auto&) {
             std::ofstream(t.store(), std::ios::binary) << std::string(8192, 'x');
             return std::vector<std::string>{};
         },
         Outcome::SetAside, "moved it to"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path() / ".local");
        fs::remove(home.path() / "dezuvov.log");
        auto kept = keep_three_entries();
        ASSERT_EQ(kept.size(), 3u);
        const auto rows_before = row_count(store());
        auto extra = c.spoil(*this, kept);
        const auto rows_spoiled = row_count(store());
        std::vector<std::string> expected = kept;
        expected.insert(expected.end(), extra.begin(), extra.end());

        // Read before the other process takes its lock: closing any descriptor of the file drops
        // every POSIX lock this process holds on it.
        const auto before = read_text(store());
        std::optional<StoreLock> lock;
        if (c.name.find("lock") != std::string::npos) lock.emplace(store());

        if (c.outcome == Outcome::StopsUntouched) {
            auto ended = run_to_exit({{"ZQ_FAKE_DAEMON_STORE_BUSY_MS", "1000"}});
            ASSERT_NE(ended.status, -1) << "it kept running: " << ended.log;
            EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) != 0)
                << "status " << ended.status;
            EXPECT_NE(ended.log.find(c.logged), std::string::npos) << ended.log;
            EXPECT_NE(ended.log.find(store().string()), std::string::npos) << ended.log;
            EXPECT_EQ(read_text(store()), before) << "the store is untouched";
            EXPECT_TRUE(moved_aside(data_dir()).empty());
            lock.reset();
            fs::remove_all(fs::path(store()) += "-wal");
            // Once the other process lets go, every entry is there.
            auto daemon = start();
            ASSERT_TRUE(daemon);
            EXPECT_EQ(Client(*daemon).listed(), expected);
            continue;
        }

        std::thread releaser;
        if (lock)
            // Let go once the stand-in has waited out one busy time-out and said so.
            releaser = std::thread([&] {
                EXPECT_TRUE(eventually(
                    [&] { return log().find("is locked by another process") != std::string::npos; },
                    60s));
                lock->release();
            });
        auto daemon = start();
        if (releaser.joinable()) releaser.join();
        ASSERT_TRUE(daemon);
        Client client(*daemon);
        if (c.outcome == Outcome::SetAside) {
            EXPECT_TRUE(client.listed().empty());
            EXPECT_EQ(moved_aside(data_dir()).size(), 1u) << log();
        } else {
            EXPECT_TRUE(moved_aside(data_dir()).empty()) << "a healthy history is never set aside";
            EXPECT_EQ(client.listed(), expected) << log();
            EXPECT_EQ(client.searched(), expected);
            EXPECT_EQ(client.data("GET", "/search/tags").is_array(), true);
        }
        if (!c.logged.empty()) {
            EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        }
        if (c.name == "text that is not UTF-8 is repaired") {
            EXPECT_EQ(client.data("GET", "/clipboard/entries/latin").at("content"),
                      "caf\xEF\xBF\xBD");
        }

        // It keeps working: a new entry goes on top and stays there after a restart.
        auto reply = capture(*daemon, R"({"text":"new"})");
        ASSERT_TRUE(reply && reply->status == 200u);
        auto fresh = std::string(json::parse(reply->body).at("id").as_string());
        ASSERT_TRUE(daemon->terminate());
        daemon.reset();
        if (c.outcome == Outcome::Serves) {
            EXPECT_EQ(row_count(store()), rows_spoiled + 1)
                << "rows it could not read stay in the file (" << rows_before << " at first)";
        }
        auto again = start();
        ASSERT_TRUE(again);
        auto after = Client(*again).listed();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), fresh) << "the newest entry is on top";
        if (c.outcome == Outcome::Serves) {
            expected.insert(expected.begin(), fresh);
            EXPECT_EQ(after, expected);
        }
    }
}

TEST_F(HistoryStore, KeepsImageDataOutOfMemoryAndServesItThroughChangesAndRestarts) {
    std::string picture;
    for (unsigned i = 0; i < 300'000; ++i) picture.push_back(static_cast<char>((i * 7919u) >> 3));
    std::string id;
    auto served = [&](const FakeDaemonProcess& daemon) {
        Client client(daemon);
        auto [status, body] = [&] {
            auto reply = daemon.request("GET", "/clipboard/blobs/" + id, {},
                                        {{"Authorization", client.session()}});
            return reply ? std::pair{reply->status, reply->body} : std::pair{0u, std::string()};
        }();
        EXPECT_EQ(status, 200u);
        EXPECT_TRUE(body == picture) << "the image as it was copied (" << body.size() << " bytes)";
        EXPECT_EQ(client.data("GET", "/clipboard/entries/" + id + "/resource").at("sizeBytes"),
                  picture.size());
    };
    auto held_in_memory = [&](const FakeDaemonProcess& daemon) {
        auto entries = daemon.data("clipboard.entries");
        EXPECT_TRUE(entries && entries->is_array());
        if (!entries || !entries->is_array()) return json::array();
        for (const auto& entry : entries->as_array())
            EXPECT_FALSE(entry.as_object().contains("imageData"))
                << "lists and search need no payload in memory";
        return entries->as_array();
    };
    {
        auto daemon = start();
        ASSERT_TRUE(daemon);
        auto reply = capture(
            *daemon, json::serialize(json::object{{"kind", "image"},
                                                  {"mimeType", "image/png"},
                                                  {"imageData", zq::base64_encode(picture)}}));
        ASSERT_TRUE(reply && reply->status == 200u);
        id = std::string(json::parse(reply->body).at("id").as_string());
        ASSERT_TRUE(capture(*daemon, R"({"text":"after"})"));
        served(*daemon);
        held_in_memory(*daemon);

        auto favourite = daemon->request("POST", "/clipboard/entries/" + id + "/favorite",
                                         R"({"isFavorited":true})",
                                         {{"Authorization", Client(*daemon).session()}});
        ASSERT_TRUE(favourite && favourite->status == 200u);
        served(*daemon);
        // The history replaced with what memory holds: the stored image stays.
        ASSERT_TRUE(daemon->set_data("clipboard.entries", held_in_memory(*daemon)));
        served(*daemon);
        ASSERT_TRUE(daemon->terminate());
    }
    auto daemon = start();
    ASSERT_TRUE(daemon);
    served(*daemon);
    auto entries = held_in_memory(*daemon);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].at("id"), json::value(id));
    EXPECT_EQ(entries[1].at("isFavorited"), true);
}

// A store an earlier build kept, with the payloads inside the records and the space of a deleted
// entry still in the file: every entry is served as it was, its payload kept apart in the store
// and out of memory, and the file gives its free space back from then on.
TEST_F(HistoryStore, AStoreOfTheEarlierLayoutServesEveryEntryAndGivesItsSpaceBack) {
    const auto now = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
    std::string long_text = "The start of a long text";
    while (long_text.size() < 300'000) long_text += " and more words";
    long_text += " Needle-At-The-End";
    std::string picture("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x01", 24);
    for (int i = 0; i < 3000; ++i) picture.push_back(static_cast<char>(i * 7 % 256));
    const std::string uris = "file:///home/u/My%20Report.pdf\nfile:///home/u/photo.png";
    const std::string sentence = "read https://example.com/docs now";
    auto row = [&](const std::string& id, int position, json::object record) {
        record["id"] = id;
        record["activeTime"] = json::parse(now);
        std::string quoted = json::serialize(record);
        std::string escaped;
        for (char c : quoted) escaped += c == '\'' ? std::string("''") : std::string(1, c);
        return "INSERT INTO entries VALUES ('" + id + "', " + std::to_string(position) + ", '" +
               escaped + "');";
    };
    fs::create_directories(data_dir());
    run_sql(store(),
            "PRAGMA journal_mode=WAL; PRAGMA user_version=1;"
            "CREATE TABLE entries (id TEXT PRIMARY KEY, position INTEGER NOT NULL, record TEXT "
            "NOT NULL);"
            "CREATE INDEX entries_by_position ON entries(position);" +
                row("long", 6, {{"kind", "text"}, {"text", long_text}}) +
                row("sentence", 5,
                    {{"kind", "text"},
                     {"text", sentence},
                     {"linkUrls", json::array{"https://example.com/docs"}},
                     {"tags", json::array{"link"}}}) +
                row("files", 4,
                    {{"kind", "file"}, {"text", uris}, {"fileSizes", json::array{10, 20}}}) +
                row("picture", 3,
                    {{"kind", "image"},
                     {"mimeType", "image/png"},
                     {"imageData", zq::base64_encode(picture)}}) +
                row("gone", 1, {{"kind", "text"}, {"text", std::string(2'000'000, 'g')}}) +
                "DELETE FROM entries WHERE id = 'gone';");
    // Text that is not UTF-8, as an earlier build could keep it.
    std::string hex;
    for (unsigned char c : record("latin", "caf\xE9 au lait")) {
        char b[3];
        static_cast<void>(std::snprintf(b, sizeof b, "%02X", c));
        hex += b;
    }
    run_sql(store(), "INSERT INTO entries VALUES ('latin', 2, CAST(X'" + hex + "' AS TEXT));");
    auto bytes_on_disk = [&] {
        std::uintmax_t total = 0;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            auto size = fs::file_size(fs::path(store()) += suffix, ec);
            if (!ec) total += size;
        }
        return total;
    };
    ASSERT_GT(bytes_on_disk(), 2'000'000u) << "the deleted entry's space is still in the file";
    const std::vector<std::string> order{"long", "sentence", "files", "picture", "latin"};

    auto served_as_kept = [&](const FakeDaemonProcess& daemon) {
        Client client(daemon);
        EXPECT_EQ(client.listed(), order);
        EXPECT_EQ(client.searched(), order);
        auto listed = client.data("GET", "/clipboard/entries?limit=10").as_array();
        ASSERT_EQ(listed.size(), order.size());
        EXPECT_EQ(listed[0].at("preview"), json::value(long_text.substr(0, 200)));
        EXPECT_EQ(listed[0].at("hasDetail"), true);
        EXPECT_EQ(listed[0].at("sizeBytes"), long_text.size());
        EXPECT_EQ(client.data("GET", "/clipboard/entries/long").at("content"),
                  json::value(long_text));
        EXPECT_EQ(listed[1].at("linkUrls"), json::value(json::array()))
            << "a sentence is a text by today's rule";
        EXPECT_EQ(listed[1].at("contentTags"), json::value(json::array()));
        EXPECT_EQ(listed[2].at("preview"), json::value(uris));
        EXPECT_EQ(listed[3].at("sizeBytes"), picture.size());
        EXPECT_EQ(client.data("GET", "/clipboard/entries/latin").at("content"),
                  "caf\xEF\xBF\xBD au lait");
        auto blob = daemon.request("GET", "/clipboard/blobs/picture", {},
                                   {{"Authorization", client.session()}});
        EXPECT_TRUE(blob && blob->body == picture);
        auto found = [&](const std::string& query) {
            std::vector<std::string> ids;
            auto answer = client.data("GET", "/search/query?" + query + "&limit=50");
            for (const auto& hit : answer.at("items").as_array())
                ids.emplace_back(hit.at("entryId").as_string());
            return ids;
        };
        EXPECT_EQ(found("query=needle-at-the-END"), std::vector<std::string>{"long"})
            << "a keyword is looked for in the whole text";
        EXPECT_EQ(found("query=my+report"), std::vector<std::string>{"files"});
        EXPECT_EQ(found("query=&extensions=pdf"), std::vector<std::string>{"files"});
        auto files = client.data("GET", "/search/query?query=report&limit=1");
        EXPECT_EQ(files.at("items").at(0).at("fileNames"),
                  json::value(json::array{"My Report.pdf", "photo.png"}));
        auto memory = daemon.data("clipboard.entries");
        ASSERT_TRUE(memory);
        for (const auto& entry : memory->as_array()) {
            EXPECT_FALSE(entry.as_object().contains("imageData"));
            EXPECT_TRUE(!entry.as_object().contains("text") || entry.at("kind") == "image")
                << "memory keeps no kept text: " << entry.at("id");
        }
    };
    {
        auto daemon = start();
        ASSERT_TRUE(daemon);
        served_as_kept(*daemon);
        EXPECT_NE(log().find("kept the payloads of 5 entries apart"), std::string::npos) << log();
        EXPECT_NE(log().find("compacted"), std::string::npos) << log();
        EXPECT_LT(bytes_on_disk(), 1'000'000u) << "the deleted entry's space went back";
        ASSERT_TRUE(daemon->terminate());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store().c_str(), &db), SQLITE_OK);
    auto number = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        std::int64_t value = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    };
    EXPECT_EQ(number("PRAGMA user_version"), 2);
    EXPECT_EQ(number("PRAGMA auto_vacuum"), 2) << "incremental";
    EXPECT_EQ(number("SELECT count(*) FROM payloads"), 5);
    EXPECT_EQ(number("SELECT count(*) FROM entries WHERE json_type(record, '$.text') IS NOT NULL "
                     "OR json_type(record, '$.imageData') IS NOT NULL"),
              0);
    sqlite3_close(db);

    auto daemon = start();
    ASSERT_TRUE(daemon);
    served_as_kept(*daemon);
    EXPECT_EQ(log().find("compacted", log().find("compacted") + 1), std::string::npos) << "once";
    Client(*daemon).data("POST", "/clipboard/entries/clear");
    EXPECT_LT(bytes_on_disk(), 100'000u) << "a cleared history takes little disk";
}

// A keyword is looked for in the whole of every text, wherever it sits (at the start, past the
// preview, across the pieces the store is read in) and in a file list's names, in letters of
// either case; the same as the local daemon keeps the texts and as a test's stand-in holds them.
TEST_F(HistoryStore, AKeywordIsFoundAnywhereInTheWholeText) {
    auto filler = [](std::size_t size) {
        std::string text;
        while (text.size() < size) text += "some copied words ";
        return text.substr(0, size);
    };
    // The store is read in pieces of 512 KiB: this keyword begins in one and ends in the next.
    auto straddling = filler(524'288 - 4) + "Straddled" + filler(600'000);
    const std::vector<std::pair<std::string, json::object>> entries{
        {"straddling", {{"text", straddling}}},
        {"early", {{"text", "Early bird " + filler(1000)}}},
        {"late", {{"text", filler(300'000) + " LateWord"}}},
        {"files", {{"kind", "file"}, {"text", "file:///tmp/Quarterly%20Plan.odt"}}},
        {"picture", {{"kind", "image"}, {"imageData", zq::base64_encode("straddled lateword")}}},
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> queries{
        {"straddled", {"straddling"}}, {"EARLY", {"early"}}, {"lateword", {"late"}},
        {"Quarterly+plan", {"files"}}, {"nowhere", {}},
    };
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local ? "kept in the store" : "held in memory");
        auto daemon = local ? start() : [] {
            auto started = FakeDaemonProcess::start();
            EXPECT_TRUE(started);
            return started ? std::move(*started) : nullptr;
        }();
        ASSERT_TRUE(daemon);
        for (const auto& [id, given] : entries) {
            auto record = given;
            record["id"] = id;
            ASSERT_TRUE(
                daemon->control("POST", "/__control/clipboard/capture", json::serialize(record)));
        }
        Client client(*daemon);
        for (const auto& [query, expected] : queries) {
            std::vector<std::string> found;
            auto answer = client.data("GET", "/search/query?query=" + query + "&limit=50");
            for (const auto& hit : answer.at("items").as_array())
                found.emplace_back(hit.at("entryId").as_string());
            EXPECT_EQ(found, expected) << query;
        }
    }
}

}  // namespace
}  // namespace fake_daemon::testing
