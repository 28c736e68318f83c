#pragma once
// A fixture for the stand-in as the local daemon of a desktop (ZQ_FAKE_DAEMON_LOCAL=1) in a home
// of the test's own, which outlives each daemon so restarts find what it kept.

#include <gtest/gtest.h>

#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <zq_testing/files.hpp>
#include <zq_testing/temp_folder.hpp>

namespace fake_daemon::testing {

class LocalDaemonFixture : public ::testing::Test {
  public:
    std::unique_ptr<FakeDaemonProcess> start(std::map<std::string, std::string> env = {}) {
        env["ZQ_FAKE_DAEMON_LOCAL"] = "1";
        auto daemon = FakeDaemonProcess::start({.env = env, .home = home.path()});
        EXPECT_TRUE(daemon) << (daemon ? "" : daemon.error()) << "\n" << log();
        return daemon ? std::move(*daemon) : nullptr;
    }
    std::filesystem::path data_dir() const {
        return home.path() / ".local" / "share" / "app.morvessa.desktop";
    }
    std::string log() const { return zq_testing::read_text(home.path() / "dezuvov.log"); }

    zq_testing::TempFolder home;
};

}  // namespace fake_daemon::testing
