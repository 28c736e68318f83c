#pragma once
// Fixtures of whole-program tests of the shell: the shell run as a plain program, and the shell's
// pages driven against the stand-in daemon.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "session.hpp"
#include "shell_page.hpp"
#include "stand_in.hpp"

namespace zq_e2e {

// Whether the fixture's SetUp came through: the test is not skipped and nothing failed fatally.
inline bool set_up_done() {
    return !::testing::Test::IsSkipped() && !::testing::Test::HasFatalFailure();
}

// The shell run as a plain program, without automation: a private X server, a home of its own,
// the shell's output kept in a file of that home.
class ShellProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        if (!std::filesystem::exists(bin_dir() / "morvessa"))
            GTEST_SKIP() << "morvessa is not built";
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        client = std::make_unique<XClient>(x->display());
        ASSERT_TRUE(client->ok());
    }

    std::unique_ptr<Process> start(std::vector<std::string> args = {},
                                   std::map<std::string, std::string> extra = {}) {
        auto env = home.env(x->display());
        for (auto& [k, v] : extra) env[k] = v;
        return std::make_unique<Process>(bin_dir() / "morvessa", std::move(args), env,
                                         home.path() / "shell-output.txt");
    }

    bool revealed() { return client->shown("Morvessa").has_value(); }

    std::string output() {
        std::ifstream in(home.path() / "shell-output.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<XClient> client;
};

// The shell's pages against the stand-in daemon, skipped where either cannot run: a private X
// server and the daemon, started; the shell is the test's to launch. `Base` is the gtest fixture
// to build on (a parameterised one for a table of cases).
template <class Base = ::testing::Test>
class ShellPageFixture : public Base {
  protected:
    void SetUp() override {
        if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
        if (auto why = StandInDaemon::missing(); !why.empty()) GTEST_SKIP() << why;
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ok());
        daemon = std::make_unique<StandInDaemon>(home, x->display());
        ASSERT_TRUE(daemon->ok());
    }

    Home home;
    std::unique_ptr<Xvfb> x;
    std::unique_ptr<StandInDaemon> daemon;
    std::unique_ptr<ShellPage> shell;
};

using ShellPageTest = ShellPageFixture<>;

}  // namespace zq_e2e
