// The diagnostic archive read back with libzip: which logs it takes, in what order, how each entry
// is stored, what the manifest says, and that a failure never costs the user an older archive.

#include "zq_observability/diagnostic_archive.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <boost/json.hpp>
#include <ctime>
#include <fstream>
#include <regex>

#include "test_support.hpp"

namespace zq_observability::diagnostics {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace std::chrono;
using zq_observability::testing::TempFolder;

struct Entry {
    std::string name;
    std::string content;
    zip_uint16_t method = 0;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    std::tm modified{};
};

std::vector<Entry> read_zip(const fs::path& file) {
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    EXPECT_NE(za, nullptr) << "zip_open failed: " << err;
    if (!za) return {};
    std::vector<Entry> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        Entry e;
        e.name = st.name;
        e.method = st.comp_method;
        zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &e.opsys,
                                         &e.attributes);
        localtime_r(&st.mtime, &e.modified);  // libzip reads DOS times as local times
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        char buffer[8192];
        zip_int64_t n;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            e.content.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(f);
        out.push_back(std::move(e));
    }
    zip_close(za);
    return out;
}

std::vector<std::string> names_in(const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& e : read_zip(file)) out.push_back(e.name);
    return out;
}

json::value manifest_of(const fs::path& file) {
    for (const auto& e : read_zip(file))
        if (e.name == "manifest.json") return json::parse(e.content);
    ADD_FAILURE() << "no manifest.json";
    return nullptr;
}

UtcTime at(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0, long ns = 0) {
    return UtcTime(sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s} +
                   nanoseconds{ns});
}

void set_mtime(const fs::path& file, UtcTime t) {
    auto since_epoch = t.time_since_epoch();
    auto secs = duration_cast<seconds>(since_epoch);
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = secs.count();
    times[0].tv_nsec = times[1].tv_nsec = (since_epoch - secs).count();
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(".tmp"))
            out.push_back(e.path().filename().string());
    return out;
}

class DiagnosticArchive : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(logs()); }
    fs::path logs() const { return temp_ / "logs"; }
    fs::path out() const { return temp_ / "out.zip"; }
    void write_log(const std::string& name, const std::string& content) {
        std::ofstream(logs() / name, std::ios::binary) << content;
    }
    TempFolder temp_;
};

TEST(DiagnosticArchiveTimes, Rfc3339TakesTheShortestExactFraction) {
    struct Case {
        UtcTime time;
        const char* text;
    } cases[] = {
        {at(2025, 3, 1, 8, 15, 2), "2025-03-01T08:15:02Z"},
        {at(2025, 3, 1, 8, 15, 2, 123'000'000), "2025-03-01T08:15:02.123Z"},
        {at(2025, 3, 1, 8, 15, 2, 123'456'000), "2025-03-01T08:15:02.123456Z"},
        {at(2025, 3, 1, 8, 15, 2, 123'456'700), "2025-03-01T08:15:02.123456700Z"},
        {at(1969, 12, 31, 23, 59, 59, 500'000'000), "1969-12-31T23:59:59.500Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(rfc3339_utc(c.time), c.text);
}

TEST(DiagnosticArchiveTimes, AFileIsInRangeByItsDateOrByItsLastWrite) {
    const auto since = at(2025, 1, 2, 10);
    const auto jan1 = year{2025} / 1 / 1;
    const auto jan2 = year{2025} / 1 / 2;
    EXPECT_TRUE(log_file_in_range(jan1, std::nullopt, std::nullopt));
    EXPECT_TRUE(log_file_in_range(jan2, at(2024, 1, 1), since));
    EXPECT_TRUE(log_file_in_range(jan2, std::nullopt, since));
    EXPECT_TRUE(log_file_in_range(jan1, since, since));
    EXPECT_FALSE(log_file_in_range(jan1, since - nanoseconds(1), since));
    EXPECT_FALSE(log_file_in_range(jan1, std::nullopt, since));
}

TEST(DiagnosticArchiveNames, OnlyTheFourFormsWithAWholeDateAreLogs) {
    struct Case {
        const char* name;
        bool log;
    } cases[] = {
        {"engine.2025-01-02.jsonl", true},
        {"morvessa-gui.json.2025-01-01", true},
        {"morvessa-daemon.json.2025-01-01", true},
        {"morvessa-cli.json.2025-12-31", true},
        {"morvessa-gui.json.", false},
        {"morvessa-gui.json", false},
        {"engine..jsonl", false},
        {"engine.jsonl", false},
        {"engine.2025-01-02.json", false},
        {"morvessa-gui.json.2025-02-30", false},
        {"morvessa-gui.json.2025-01-01.bak", false},
        {"Morvessa-gui.json.2025-01-01", false},
        {"notes.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(log_file_date(c.name).has_value(), c.log) << c.name;
}

TEST_F(DiagnosticArchive, WhatAFolderHoldsDecidesTheArchiveOrItsAbsence) {
    struct Case {
        const char* what;
        bool folder_exists;
        bool offline;
        bool written;
    } cases[] = {
        {"missing folder, offline", false, true, false},
        {"missing folder, online", false, false, true},
        {"no log among the entries, offline", true, true, false},
        {"no log among the entries, online", true, false, true},
    };
    // Names that look like logs but are not, a folder and a link named like logs.
    TempFolder elsewhere;
    std::ofstream(elsewhere / "real.log") << "not ours\n";
    write_log("morvessa-gui.json.", "x");
    write_log("morvessa-gui.json", "x");
    write_log("engine.jsonl", "x");
    write_log("engine..jsonl", "x");
    write_log("notes.txt", "x");
    fs::create_directory(logs() / "morvessa-gui.json.2025-01-01");
    fs::create_symlink(elsewhere / "real.log", logs() / "morvessa-daemon.json.2025-01-01");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(out());
        DiagnosticArchiveOptions options;
        options.offline = c.offline;
        auto folder = c.folder_exists ? logs() : temp_ / "absent";
        auto report = build_diagnostic_archive(folder, out(), options);
        EXPECT_TRUE(temporaries_in(temp_.path()).empty());
        if (!c.written) {
            ASSERT_FALSE(report);
            EXPECT_EQ(report.error().message, kNoLogsToExport);
            EXPECT_FALSE(fs::exists(out()));
            continue;
        }
        ASSERT_TRUE(report) << report.error().chain();
        EXPECT_EQ(names_in(out()), std::vector<std::string>{"manifest.json"});
        auto collection = manifest_of(out()).at("collection");
        EXPECT_EQ(collection,
                  json::parse(R"({"includedFiles":[],"unreadableFiles":[],)"
                              R"("truncatedFiles":[],"concurrentWritesPossible":true})"));
    }
}

TEST_F(DiagnosticArchive, LogsAreStoredInNameOrderAsPrivateDeflatedEntriesOf1980) {
    write_log("morvessa-gui.json.2025-01-01", std::string(100000, 'g') + "\n");
    write_log("engine.2025-01-02.jsonl", "{\"engine\":1}\n");
    write_log("morvessa-cli.json.2025-01-03", "{\"cli\":1}\n");
    DiagnosticArchiveOptions options;
    options.offline = true;
    auto report = build_diagnostic_archive(logs(), out(), options);
    ASSERT_TRUE(report) << report.error().chain();
    EXPECT_EQ(report->included_files,
              (std::vector<std::string>{"engine.2025-01-02.jsonl", "morvessa-cli.json.2025-01-03",
                                        "morvessa-gui.json.2025-01-01"}));

    auto entries = read_zip(out());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "logs/engine.2025-01-02.jsonl");
    EXPECT_EQ(entries[0].content, "{\"engine\":1}\n");
    EXPECT_EQ(entries[1].name, "logs/morvessa-cli.json.2025-01-03");
    EXPECT_EQ(entries[2].name, "logs/morvessa-gui.json.2025-01-01");
    EXPECT_EQ(entries[2].content, std::string(100000, 'g') + "\n");
    EXPECT_EQ(entries[3].name, "manifest.json");
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE);
        EXPECT_EQ(e.opsys, ZIP_OPSYS_UNIX);
        EXPECT_EQ(e.attributes >> 16, static_cast<zip_uint32_t>(S_IFREG | 0600));
        EXPECT_EQ(e.modified.tm_year, 80);
        EXPECT_EQ(e.modified.tm_mon, 0);
        EXPECT_EQ(e.modified.tm_mday, 1);
        EXPECT_EQ(e.modified.tm_hour, 0);
        EXPECT_EQ(e.modified.tm_min, 0);
        EXPECT_EQ(e.modified.tm_sec, 0);
    }
}

TEST_F(DiagnosticArchive, TheManifestIsExactlyThis) {
    write_log("morvessa-gui.json.2025-01-01", "{}\n");
    DiagnosticArchiveOptions options;
    options.offline = true;
    options.startup_status =
        json::parse(R"({"package_version":"1.0.0","progress":{"sequence":3}})");
    auto before = system_clock::now();
    ASSERT_TRUE(build_diagnostic_archive(logs(), out(), options));
    auto after = system_clock::now();

    std::string text;
    for (const auto& e : read_zip(out()))
        if (e.name == "manifest.json") text = e.content;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, std::regex(R"re("exportedAt": "([^"]+)")re")));
    const std::string exported = found[1];
    EXPECT_EQ(text, R"({
  "schemaVersion": 1,
  "mode": "offline",
  "exportedAt": ")" + exported +
                        R"(",
  "since": null,
  "enginePreparation": null,
  "startupStatus": {
    "package_version": "1.0.0",
    "progress": {
      "sequence": 3
    }
  },
  "collection": {
    "includedFiles": [
      "morvessa-gui.json.2025-01-01"
    ],
    "unreadableFiles": [],
    "truncatedFiles": [],
    "concurrentWritesPossible": true
  }
})");
    EXPECT_TRUE(exported.ends_with("Z"));
    auto low = rfc3339_utc(time_point_cast<nanoseconds>(before));
    auto high = rfc3339_utc(time_point_cast<nanoseconds>(after));
    // Same width up to the seconds: a text comparison orders them.
    EXPECT_GE(exported.substr(0, 19), low.substr(0, 19));
    EXPECT_LE(exported.substr(0, 19), high.substr(0, 19));
}

TEST_F(DiagnosticArchive, SinceKeepsLogsOfThatDayAndOlderOnesWrittenSince) {
    write_log("morvessa-gui.json.2025-01-02", "today\n");
    write_log("morvessa-gui.json.2025-01-01", "written late\n");
    write_log("morvessa-daemon.json.2025-01-01", "written early\n");
    set_mtime(logs() / "morvessa-gui.json.2025-01-02", at(2020, 1, 1));
    set_mtime(logs() / "morvessa-gui.json.2025-01-01", at(2025, 1, 2, 10));
    set_mtime(logs() / "morvessa-daemon.json.2025-01-01", at(2025, 1, 2, 9, 59, 59, 999'999'999));
    DiagnosticArchiveOptions options;
    options.since = at(2025, 1, 2, 10);
    auto report = build_diagnostic_archive(logs(), out(), options);
    ASSERT_TRUE(report) << report.error().chain();
    EXPECT_EQ(report->included_files, (std::vector<std::string>{"morvessa-gui.json.2025-01-01",
                                                                "morvessa-gui.json.2025-01-02"}));
    auto manifest = manifest_of(out());
    EXPECT_EQ(manifest.at("since"), "2025-01-02T10:00:00Z");
    EXPECT_EQ(manifest.at("mode"), "online");
}

TEST_F(DiagnosticArchive, ALogThatCannotBeOpenedIsReportedAndTheArchiveStillWritten) {
    write_log("morvessa-gui.json.2025-01-01", "locked\n");
    testing::ArchiveHooks hooks;
    hooks.open_log = [](const fs::path&) { return -EACCES; };
    DiagnosticArchiveOptions options;
    options.offline = true;  // the only log, unreadable, still counts as one in range
    auto report = testing::build_diagnostic_archive(logs(), out(), options, hooks);
    ASSERT_TRUE(report) << report.error().chain();
    EXPECT_TRUE(report->included_files.empty());
    EXPECT_EQ(report->unreadable_files, std::vector<std::string>{"morvessa-gui.json.2025-01-01"});
    EXPECT_EQ(names_in(out()), std::vector<std::string>{"manifest.json"});
    EXPECT_EQ(manifest_of(out()).at("collection").at("unreadableFiles"),
              json::parse(R"(["morvessa-gui.json.2025-01-01"])"));
}

TEST_F(DiagnosticArchive, LogsChangedByTheirWritersAreTakenAsTheyWereWhenOpened) {
    const std::string shrinking = std::string(50000, 's') + "\n";
    const std::string growing = std::string(30000, 'g') + "\n";
    write_log("morvessa-daemon.json.2025-01-01", shrinking);
    write_log("morvessa-gui.json.2025-01-01", growing);
    testing::ArchiveHooks hooks;
    hooks.after_open = [&](const std::string& name) {
        if (name == "morvessa-daemon.json.2025-01-01")
            fs::resize_file(logs() / name, 1000);
        else
            std::ofstream(logs() / name, std::ios::app) << std::string(20000, 'x');
    };
    auto report = testing::build_diagnostic_archive(logs(), out(), {}, hooks);
    ASSERT_TRUE(report) << report.error().chain();
    EXPECT_EQ(report->included_files.size(), 2u);
    EXPECT_EQ(report->truncated_files, std::vector<std::string>{"morvessa-daemon.json.2025-01-01"});
    auto entries = read_zip(out());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].content, shrinking.substr(0, 1000));
    EXPECT_EQ(entries[1].content, growing);
    EXPECT_EQ(manifest_of(out()).at("collection").at("truncatedFiles"),
              json::parse(R"(["morvessa-daemon.json.2025-01-01"])"));
}

TEST_F(DiagnosticArchive, AFailedWriteKeepsTheOldArchiveAndLeavesNoTemporaryFile) {
    write_log("morvessa-gui.json.2025-01-01", std::string(200000, 'a'));
    std::ofstream(out()) << "the archive of last week";
    testing::ArchiveHooks hooks;
    hooks.fail_output_after = 64;  // inside the first entry
    auto report = testing::build_diagnostic_archive(logs(), out(), {}, hooks);
    ASSERT_FALSE(report);
    EXPECT_NE(report.error().message.find("No space left on device"), std::string::npos)
        << report.error().message;
    std::ifstream in(out());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the archive of last week");
    EXPECT_TRUE(temporaries_in(temp_.path()).empty());

    // And the same destination is replaced once writing succeeds.
    ASSERT_TRUE(build_diagnostic_archive(logs(), out(), {}));
    EXPECT_EQ(names_in(out()).size(), 2u);
    struct stat info {};
    ASSERT_EQ(::stat(out().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DiagnosticArchive, DestinationsWithoutAFolderAndBareNames) {
    write_log("morvessa-gui.json.2025-01-01", "{}\n");
    for (const char* destination : {"/", ""}) {
        auto report = build_diagnostic_archive(logs(), destination, {});
        ASSERT_FALSE(report) << destination;
        EXPECT_EQ(report.error().message, "missing destination directory");
    }
    auto previous = fs::current_path();
    fs::current_path(temp_.path());
    auto report = build_diagnostic_archive(logs(), "bare.zip", {});
    fs::current_path(previous);
    ASSERT_TRUE(report) << report.error().chain();
    EXPECT_TRUE(fs::exists(temp_ / "bare.zip"));
}

}  // namespace
}  // namespace zq_observability::diagnostics
