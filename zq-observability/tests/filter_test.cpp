#include "zq_observability/filter.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "zq_observability/init.hpp"

namespace zq_observability {
namespace {
using testing::env_of;

TEST(Filter, ParsesDirectivesStrictlyOrLeniently) {
    auto strict = Filter::parse(" info , zq_shell=TRACE,zq_desktop::tray=off ");
    ASSERT_TRUE(strict);
    EXPECT_EQ(strict->to_string(), "info,zq_shell=trace,zq_desktop::tray=off");
    EXPECT_FALSE(Filter::parse("zq_shell=loud"));
    EXPECT_FALSE(Filter::parse("zq shell=info"));
    EXPECT_FALSE(Filter::parse("=info"));
    EXPECT_EQ(Filter::parse_lenient("zq_shell=loud,warn,x=").to_string(), "warn");
}

TEST(Filter, MostSpecificTargetWinsOnModuleBoundaries) {
    auto filter = *Filter::parse("warn,zq_shell=debug,zq_shell::tray=error");
    struct Case {
        std::string target;
        LevelFilter threshold;
    };
    for (const auto& c : std::vector<Case>{{"zq_shell", LevelFilter::debug},
                                           {"zq_shell::run", LevelFilter::debug},
                                           {"zq_shell::tray", LevelFilter::error},
                                           {"zq_shell::tray::menu", LevelFilter::error},
                                           {"zq_shell::traybar", LevelFilter::debug},
                                           {"zq_shellx", LevelFilter::warn},
                                           {"other", LevelFilter::warn}}) {
        EXPECT_EQ(filter.threshold(c.target), c.threshold) << c.target;
    }
    EXPECT_TRUE(filter.enabled(Level::debug, "zq_shell::run"));
    EXPECT_FALSE(filter.enabled(Level::trace, "zq_shell::run"));
    EXPECT_EQ(filter.most_verbose(), LevelFilter::debug);
}

TEST(Filter, UnmatchedTargetsAreOffWithoutADefaultAndLaterDirectivesReplace) {
    auto filter = *Filter::parse("zq_shell=trace,zq_shell=warn");
    EXPECT_EQ(filter.threshold("zq_desktop"), LevelFilter::off);
    EXPECT_EQ(filter.threshold("zq_shell"), LevelFilter::warn);
    EXPECT_FALSE(silent_filter().enabled(Level::error, "anything"));
}

TEST(Filter, ProfileTables) {
    auto prod = profile_directives(LogProfile::prod);
    ASSERT_EQ(prod.size(), 30u);  // base, 27 noise, 2 closing
    EXPECT_EQ(prod.front(), "info");
    EXPECT_EQ(prod[28], "mls=off");
    EXPECT_EQ(prod[29], "mls::memory_storage=off");
    EXPECT_EQ(profile_directives(LogProfile::cli), prod);

    auto dev = profile_directives(LogProfile::dev);
    ASSERT_EQ(dev.size(), 32u);
    EXPECT_EQ(dev.front(), "debug");
    EXPECT_EQ(std::vector<std::string>(dev.begin() + 1, dev.begin() + 28),
              std::vector<std::string>(prod.begin() + 1, prod.begin() + 28));
    EXPECT_EQ(dev[28], "zq_platform=debug");
    EXPECT_EQ(dev[29], "zq_infra=debug");

    auto debug = profile_directives(LogProfile::debug);
    const std::vector<std::string> debug_targets = {
        "zq_core=debug",         "zq_application=debug",
        "zq_app=debug",          "zq_infra=debug",
        "zq_platform=debug",     "zq_bootstrap=debug",
        "zq_webserver=debug",    "zq_daemon_client=debug",
        "zq_daemon_local=debug", "zq_daemon_process=debug",
        "zq_desktop=debug",      "zq_shell=debug",
        "zq_cli=debug"};
    ASSERT_EQ(debug.size(), 43u);
    EXPECT_EQ(debug.front(), "info");
    EXPECT_EQ(std::vector<std::string>(debug.begin() + 28, debug.begin() + 41), debug_targets);

    auto clipboard = profile_directives(LogProfile::debug_clipboard);
    ASSERT_EQ(clipboard.size(), 33u);
    EXPECT_EQ(clipboard[28], "zq_platform::adapters::clipboard=trace");
    EXPECT_EQ(clipboard[29], "zq_app::usecases::clipboard=debug");
    EXPECT_EQ(clipboard[30], "zq_core::clipboard=debug");

    // Every built-in directive parses.
    for (auto p : {LogProfile::dev, LogProfile::prod, LogProfile::debug,
                   LogProfile::debug_clipboard, LogProfile::cli}) {
        EXPECT_EQ(profile_filter(p).directives().size(), profile_directives(p).size());
    }
}

TEST(Filter, ProfileFiltersDecide) {
    auto prod = profile_filter(LogProfile::prod);
    EXPECT_TRUE(prod.enabled(Level::info, "zq_shell::run"));
    EXPECT_FALSE(prod.enabled(Level::debug, "zq_shell::run"));
    EXPECT_FALSE(prod.enabled(Level::info, "zq_webview"));
    EXPECT_FALSE(prod.enabled(Level::error, "mls::memory_storage::x"));
    auto dev = profile_filter(LogProfile::dev);
    EXPECT_TRUE(dev.enabled(Level::debug, "zq_shell::run"));
    auto debug = profile_filter(LogProfile::debug);
    EXPECT_TRUE(debug.enabled(Level::debug, "zq_desktop::task_registry"));
    EXPECT_FALSE(debug.enabled(Level::debug, "zq_observability::init"));
    auto clipboard = profile_filter(LogProfile::debug_clipboard);
    EXPECT_TRUE(clipboard.enabled(Level::trace, "zq_platform::adapters::clipboard::x11"));
}

TEST(Filter, ProfileSelectionIsExact) {
    struct Case {
        std::optional<std::string_view> text;
        LogProfile profile;
    };
    for (const auto& c : std::vector<Case>{{std::nullopt, LogProfile::prod},
                                           {"dev", LogProfile::dev},
                                           {"Dev", LogProfile::prod},
                                           {" debug", LogProfile::prod},
                                           {"debug", LogProfile::debug},
                                           {"debug_clipboard", LogProfile::debug_clipboard},
                                           {"cli", LogProfile::cli},
                                           {"", LogProfile::prod}}) {
        EXPECT_EQ(parse_log_profile(c.text), c.profile) << c.text.value_or("<unset>");
    }
}

TEST(Filter, OutputFiltersPerEnvironment) {
    auto unset = choose_filters(env_of({}));
    EXPECT_EQ(unset.profile, LogProfile::prod);
    EXPECT_EQ(unset.console.to_string(), profile_filter(LogProfile::prod).to_string());
    EXPECT_EQ(unset.file.to_string(), unset.console.to_string());

    auto cli = choose_filters(env_of({{"ZQ_LOG_PROFILE", "cli"}}));
    EXPECT_EQ(cli.console.to_string(), "off");
    EXPECT_EQ(cli.file.to_string(), profile_filter(LogProfile::prod).to_string());

    for (std::string profile : {"cli", "dev", "prod"}) {
        auto overridden =
            choose_filters(env_of({{"ZQ_LOG_PROFILE", profile}, {"ZQ_LOG", "zq_shell=trace"}}));
        EXPECT_EQ(overridden.console.to_string(), "zq_shell=trace") << profile;
        EXPECT_EQ(overridden.file.to_string(), "zq_shell=trace") << profile;
    }

    auto malformed = choose_filters(env_of({{"ZQ_LOG", "zq_shell=loud"}}));
    EXPECT_EQ(malformed.file.to_string(), profile_filter(LogProfile::prod).to_string());
}

}  // namespace
}  // namespace zq_observability
