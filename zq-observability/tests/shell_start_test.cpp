#include "zq_observability/shell_start.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace zq_observability {
namespace {
namespace fs = std::filesystem;
using testing::env_of;
using testing::read_text;
using testing::TempFolder;

class ShellStart : public ::testing::Test {
  protected:
    LoggingOptions options(std::optional<std::string> profile = std::nullopt) {
        LoggingOptions o;
        o.env = env_of({});
        o.dirs = zq_platform::AppDirInputs{std::nullopt, tmp / "share", std::move(profile)};
        o.executable = [] { return std::optional<fs::path>("/opt/morvessa/morvessa"); };
        o.console = [](std::string_view) {};
        return o;
    }
    fs::path root() const { return tmp / "share" / "app.morvessa.desktop"; }
    TempFolder tmp;
};

TEST_F(ShellStart, QuickPanelFlag) {
    using Args = std::vector<std::string_view>;
    EXPECT_TRUE(is_quick_panel_launch(Args{"morvessa", "--autostart", "--quick-panel"}));
    EXPECT_TRUE(is_quick_panel_launch(Args{"--quick-panel"}));
    EXPECT_FALSE(is_quick_panel_launch(Args{"morvessa", "--quick-panel=1"}));
    EXPECT_FALSE(is_quick_panel_launch(Args{"morvessa"}));
}

TEST_F(ShellStart, FreshStartResolvesEverything) {
    std::vector<std::string_view> args{"morvessa"};
    auto basics = prepare_shell_start(args, options());
    ASSERT_TRUE(basics) << basics.error().message;
    EXPECT_TRUE(basics->logging.has_value());
    EXPECT_FALSE(basics->quick_panel_launch);
    EXPECT_EQ(basics->app_data_root, root());
    EXPECT_EQ(basics->log_dir, root() / "logs");
    EXPECT_EQ(basics->settings_path, root() / "settings.json");
    EXPECT_EQ(basics->device_id.size(), 36u);
    EXPECT_TRUE(fs::exists(root() / "device_id.txt"));
    EXPECT_FALSE(fs::exists(root() / "device_id.txt.tmp"));
}

TEST_F(ShellStart, UnusableLogFolderOnlyTurnsLoggingOff) {
    fs::create_directories(root());
    std::ofstream(root() / "logs") << "a file where the log folder should be";
    std::vector<std::string_view> args{"morvessa", "--quick-panel"};
    auto basics = prepare_shell_start(args, options());
    ASSERT_TRUE(basics) << basics.error().message;
    EXPECT_FALSE(basics->logging.has_value());
    EXPECT_TRUE(basics->quick_panel_launch);
    EXPECT_FALSE(basics->device_id.empty());
}

TEST_F(ShellStart, Failures) {
    std::vector<std::string_view> args{"morvessa"};
    {
        auto basics = prepare_shell_start(args, options("a b"));
        ASSERT_FALSE(basics);
        EXPECT_EQ(basics.error().message, "unable to resolve app log directory");
        EXPECT_FALSE(fs::exists(tmp / "share"));
    }
    {
        auto o = options();
        o.dirs->system_base_dir.reset();
        auto basics = prepare_shell_start(args, o);
        ASSERT_FALSE(basics);
        EXPECT_EQ(basics.error().message, "unable to resolve app data root directory");
    }
    {
        fs::create_directories(root());
        std::ofstream(root() / "device_id.txt") << "not-a-uuid";
        auto basics = prepare_shell_start(args, options());
        ASSERT_FALSE(basics);
        EXPECT_EQ(basics.error().message,
                  "invalid device_id UUID in file: " + (root() / "device_id.txt").string());
        // The log file says why too.
        std::string logged;
        for (const auto& file : fs::directory_iterator(root() / "logs"))
            logged += read_text(file.path());
        EXPECT_NE(logged.find("invalid device_id UUID in file"), std::string::npos) << logged;
    }
}

}  // namespace
}  // namespace zq_observability

namespace zq_observability {
namespace {
TEST(ProcessArguments, StartWithTheProgram) {
    auto args = process_arguments();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(std::filesystem::path(args.front()).filename(),
              zq_platform::current_executable_path()->filename());
}
}  // namespace
}  // namespace zq_observability
