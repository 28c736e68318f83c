#include "zq_observability/init.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.hpp"
#include "zq_observability/log.hpp"

namespace zq_observability {
namespace {
namespace fs = std::filesystem;
namespace log = zq_observability::log;
using testing::env_of;
using testing::ManualClock;
using testing::parse_object;
using testing::read_text;
using testing::split_lines;
using testing::TempFolder;
using testing::utc;

struct Console {
    std::mutex mutex;
    std::string text;
    ConsoleSink sink() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex);
            text += line;
        };
    }
};

class InitLogging : public ::testing::Test {
  protected:
    LoggingOptions options(std::map<std::string, std::string> env,
                           std::optional<std::string> profile = std::nullopt) {
        LoggingOptions o;
        o.env = env_of(std::move(env));
        o.dirs = zq_platform::AppDirInputs{std::nullopt, tmp / "share", std::move(profile)};
        o.executable = [] { return std::optional<fs::path>("/opt/morvessa/morvessa"); };
        o.clock = clock.as_clock();
        o.console = console.sink();
        return o;
    }
    fs::path log_dir() const { return tmp / "share" / "app.morvessa.desktop" / "logs"; }
    fs::path log_file(std::string_view stem = "morvessa-gui") const {
        return log_dir() / (std::string(stem) + ".json.2026-01-31");
    }

    TempFolder tmp;
    ManualClock clock{utc(2026, 1, 31, 10)};
    Console console;
};

TEST_F(InitLogging, ProdWritesTheFileAndTheConsole) {
    {
        auto guard = init_logging(options({}));
        ASSERT_TRUE(guard) << guard.error();
        log::info("zq_shell::run", "visible", {{"n", 1}});
        log::debug("zq_shell::run", "hidden");
    }
    auto lines = split_lines(read_text(log_file()));
    ASSERT_EQ(lines.size(), 2u);
    auto first = parse_object(lines[0]);
    EXPECT_EQ(first.at("message"), "Tracing initialized with dual output");
    EXPECT_EQ(first.at("target"), "zq_observability::init");
    EXPECT_EQ(first.at("profile"), "prod");
    EXPECT_EQ(first.at("timestamp"), "2026-01-31T10:00:00.000Z");
    EXPECT_EQ(parse_object(lines[1]).at("message"), "visible");
    EXPECT_NE(console.text.find("visible"), std::string::npos);
    EXPECT_EQ(console.text.find("hidden"), std::string::npos);
}

TEST_F(InitLogging, CliProfileSilencesOnlyTheConsole) {
    {
        auto guard = init_logging(options({{"ZQ_LOG_PROFILE", "cli"}}));
        ASSERT_TRUE(guard);
        log::info("zq_shell::run", "to the file only");
    }
    EXPECT_EQ(console.text, "");
    auto lines = split_lines(read_text(log_file()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(parse_object(lines[0]).at("profile"), "cli");
}

TEST_F(InitLogging, FilterVariableOverridesEveryProfile) {
    {
        auto guard =
            init_logging(options({{"ZQ_LOG_PROFILE", "cli"}, {"ZQ_LOG", "zq_shell=trace"}}));
        ASSERT_TRUE(guard);
        log::trace("zq_shell::tray", "fine detail");
        log::error("zq_desktop", "not selected");
    }
    auto lines = split_lines(read_text(log_file()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(parse_object(lines[0]).at("message"), "fine detail");
    EXPECT_NE(console.text.find("fine detail"), std::string::npos);
}

TEST_F(InitLogging, FileStemFollowsTheHostRole) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string executable;
        std::string stem;
    };
    const std::vector<Case> cases = {
        {{}, "/opt/morvessa/morvessa", "morvessa-gui"},
        {{}, "/usr/bin/morves", "morvessa-cli"},
        {{}, "/usr/bin/Morvessa", "morvessa"},
        {{{"ZQ_HOST_ROLE", "daemon"}}, "/opt/morvessa/morvessa", "morvessa-daemon"},
        {{{"ZQ_HOST_ROLE", "gui"}}, "/opt/morvessa/morvessa", "morvessa"},
    };
    for (const auto& c : cases) {
        auto o = options(c.env);
        o.executable = [&] { return std::optional<fs::path>(c.executable); };
        { ASSERT_TRUE(init_logging(o)); }
        EXPECT_TRUE(fs::exists(log_file(c.stem))) << c.executable;
        fs::remove_all(log_dir());
    }
}

TEST_F(InitLogging, FixedFileIsForTheDaemonOnly) {
    const auto fixed = tmp / "elsewhere" / "daemon.log";
    struct Case {
        std::map<std::string, std::string> env;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{{"ZQ_LOG_FILE", fixed.string()}},
         "ZQ_LOG_FILE is daemon-only; ZQ_HOST_ROLE must be `daemon`"},
        {{{"ZQ_LOG_FILE", fixed.string()}, {"ZQ_HOST_ROLE", "gui-host"}},
         "ZQ_LOG_FILE is daemon-only; ZQ_HOST_ROLE must be `daemon`"},
        {{{"ZQ_LOG_FILE", "logs/gui.json"}, {"ZQ_HOST_ROLE", "daemon"}},
         "ZQ_LOG_FILE must be an absolute path: logs/gui.json"},
        {{{"ZQ_LOG_FILE", "/"}, {"ZQ_HOST_ROLE", "daemon"}},
         "ZQ_LOG_FILE has no parent directory: /"},
    };
    for (const auto& c : cases) {
        auto guard = init_logging(options(c.env));
        ASSERT_FALSE(guard);
        EXPECT_EQ(guard.error(), c.error);
    }
    EXPECT_FALSE(fs::exists(log_dir()));
    {
        auto guard =
            init_logging(options({{"ZQ_LOG_FILE", fixed.string()}, {"ZQ_HOST_ROLE", "daemon"}}));
        ASSERT_TRUE(guard) << guard.error();
    }
    EXPECT_EQ(split_lines(read_text(fixed)).size(), 1u);
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// Whatever the umask, the folders and the file the set-up makes are the user's alone (the daemon's
// fixed file and its folder too); what exists already keeps its mode.
TEST_F(InitLogging, MakesItsFoldersAndFileOwnerOnlyAndKeepsTheModesOfExistingOnes) {
    const auto fixed = tmp / "elsewhere" / "daemon.log";
    const mode_t before = ::umask(0);
    {
        auto guard = init_logging(options({}));
        EXPECT_TRUE(guard) << guard.error();
    }
    {
        auto guard =
            init_logging(options({{"ZQ_LOG_FILE", fixed.string()}, {"ZQ_HOST_ROLE", "daemon"}}));
        EXPECT_TRUE(guard) << guard.error();
    }
    ::umask(before);
    for (const auto& folder :
         {tmp / "share", log_dir().parent_path(), log_dir(), fixed.parent_path()}) {
        EXPECT_EQ(mode_of(folder), 0700u) << folder;
    }
    EXPECT_EQ(mode_of(log_file()), 0600u);
    EXPECT_EQ(mode_of(fixed), 0600u);

    // A user who shares the folder and the file keeps them so.
    ASSERT_EQ(::chmod(log_dir().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(log_file().c_str(), 0644), 0);
    {
        auto guard = init_logging(options({}));
        EXPECT_TRUE(guard) << guard.error();
    }
    EXPECT_EQ(mode_of(log_dir()), 0755u);
    EXPECT_EQ(mode_of(log_file()), 0644u);
    EXPECT_EQ(split_lines(read_text(log_file())).size(), 2u) << "appended to the same file";
}

TEST_F(InitLogging, InvalidProfileMeansNoLogsAtAll) {
    auto guard = init_logging(options({}, "a b"));
    ASSERT_FALSE(guard);
    EXPECT_EQ(guard.error(), "unable to resolve app log directory");
    log::error("zq_shell::run", "nowhere to go");
    EXPECT_FALSE(fs::exists(tmp / "share"));
    EXPECT_EQ(console.text, "");
}

TEST_F(InitLogging, UnwritableLogFolderFailsTheSetUp) {
    fs::create_directories(tmp / "share" / "app.morvessa.desktop");
    std::ofstream(log_dir()) << "a file where the folder should be";
    EXPECT_FALSE(init_logging(options({})));
}

TEST_F(InitLogging, OnlyOnePipelineAtATime) {
    auto first = init_logging(options({}));
    ASSERT_TRUE(first);
    auto second = init_logging(options({}));
    ASSERT_FALSE(second);
    first = zq::fail(std::string("released"));
    EXPECT_TRUE(init_logging(options({})));
}

TEST_F(InitLogging, PortableModeRemovesTheRootsOwnLogsFolder) {
    const auto portable = tmp / "app" / "data";
    const auto legacy = portable / "app.morvessa.desktop" / "logs";
    fs::create_directories(legacy);
    auto o = options({});
    o.dirs->portable_data_dir = portable;
    { ASSERT_TRUE(init_logging(o)); }
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_TRUE(fs::exists(portable / "logs" / "morvessa-gui.json.2026-01-31"));

    // Without portable mode the root's logs folder is the log folder and stays.
    { ASSERT_TRUE(init_logging(options({}))); }
    EXPECT_TRUE(fs::exists(log_dir()));
}

TEST_F(InitLogging, GlibRecordsJoinThePipelineQuietedToWarnings) {
    {
        auto guard = init_logging(options({}));
        ASSERT_TRUE(guard);
        g_log("Gtk", G_LOG_LEVEL_WARNING, "widget %s misbehaved", "box");
        g_log("Gtk", G_LOG_LEVEL_MESSAGE, "chatter");
    }
    auto lines = split_lines(read_text(log_file()));
    ASSERT_EQ(lines.size(), 2u);
    auto record = parse_object(lines[1]);
    EXPECT_EQ(record.at("target"), "log::Gtk");
    EXPECT_EQ(record.at("level"), "WARN");
    EXPECT_EQ(record.at("message"), "widget box misbehaved");
}

}  // namespace
}  // namespace zq_observability
