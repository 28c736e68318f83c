#include "desktop_theme/desktop_theme.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>

#include "commands/harness.hpp"
#include "content_lock/fixture.hpp"
#include "runtime.hpp"

namespace zq_shell::desktop_theme {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using commands::content_lock::testing::LogCapture;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zq-theme-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DesktopThemePreference, StartUpReadsTheChoiceAndWarnsOnlyForBrokenFiles) {
    LogCapture logs;
    TempDir dir;
    const auto file = dir.path / "desktop-preferences.json";
    EXPECT_FALSE(read_follow_preference(dir.path));  // no file
    struct Case {
        const char* text;
        bool follow;
        const char* io_kind;  // nullptr: no warning
    } cases[] = {
        {"{}", false, nullptr},
        {R"({"other":1})", false, nullptr},
        {R"({"followOmarchyTheme":true})", true, nullptr},
        {R"({"followOmarchyTheme":false,"x":[1]})", false, nullptr},
        {"not json", false, "InvalidData"},
        {R"({"followOmarchyTheme":tr)", false, "UnexpectedEof"},
        {"", false, "UnexpectedEof"},
        {"[]", false, "InvalidData"},
        {R"({"followOmarchyTheme":"yes"})", false, "InvalidData"},
        {R"({"followOmarchyTheme":true,"followOmarchyTheme":true})", false, "InvalidData"},
    };
    for (const auto& c : cases) {
        logs.clear();
        std::ofstream(file, std::ios::trunc | std::ios::binary) << c.text;
        EXPECT_EQ(read_follow_preference(dir.path), c.follow) << c.text;
        auto warnings =
            logs.matching({"Unable to load desktop preferences", "preference_read_failed"});
        if (c.io_kind) {
            ASSERT_EQ(warnings.size(), 1u) << c.text;
            EXPECT_NE(warnings[0].find(c.io_kind), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(logs.matching({"Unable to load desktop preferences"}).empty()) << c.text;
        }
    }
    // A folder where the file goes is unreadable, not missing.
    fs::remove(file);
    fs::create_directory(file);
    logs.clear();
    EXPECT_FALSE(read_follow_preference(dir.path));
    EXPECT_EQ(logs.matching({"Unable to load desktop preferences"}).size(), 1u);
}

class DesktopThemeCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        harness_.app().manage(std::make_shared<ShellAppRuntime>(ShellAppRuntime::Core{
            "device", dir_.path / "settings.json", dir_.path / "logs", dir_.path}));
        harness_.app().manage(state_);
        harness_.app().listen("desktop-theme://changed",
                              [this](const std::string& payload) { events_.push_back(payload); });
    }
    std::vector<std::string> events() {
        harness_.backend().drain();  // listeners run on the main thread, which is this one
        return events_;
    }

    TempDir dir_;
    testing::CommandHarness harness_;
    std::shared_ptr<DesktopThemeState> state_ = std::make_shared<DesktopThemeState>();
    std::vector<std::string> events_;
};

TEST_F(DesktopThemeCommands, AFreshStateAnswersTheEmptySnapshotInItsKeyOrder) {
    auto reply = harness_.call("get_desktop_theme");
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(
        json::serialize(reply.value),
        R"({"revision":0,"followOmarchyTheme":false,"omarchyAvailable":false,"theme":null,"windowCornerRadius":null})");
}

TEST_F(DesktopThemeCommands, EverySaveRaisesTheRevisionAndTellsEveryWindow) {
    auto first = harness_.call("set_follow_omarchy_theme", testing::args(R"({"enabled":true})"));
    auto second = harness_.call("set_follow_omarchy_theme", testing::args(R"({"enabled":true})"));
    ASSERT_TRUE(first.ok && second.ok) << json::serialize(first.value);
    EXPECT_EQ(first.value.at("revision").to_number<std::int64_t>(), 1);
    EXPECT_EQ(second.value.at("revision").to_number<std::int64_t>(), 2);
    EXPECT_TRUE(second.value.at("followOmarchyTheme").as_bool());
    EXPECT_EQ(read(dir_.path / "desktop-preferences.json"), R"({"followOmarchyTheme":true})");
    const auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], json::serialize(second.value));

    // A restart restores the choice; the revision starts over.
    DesktopThemeState restarted;
    load_desktop_theme_preference(restarted, dir_.path);
    std::lock_guard lock(restarted.mutex);
    EXPECT_TRUE(restarted.follow_omarchy_theme);
    EXPECT_EQ(restarted.revision, 0u);
}

TEST_F(DesktopThemeCommands, AFailedSaveChangesNothingAndSendsNothing) {
    LogCapture logs;
    // A folder where the file goes: the rename fails as root too.
    fs::create_directory(dir_.path / "desktop-preferences.json");
    auto reply = harness_.call("set_follow_omarchy_theme", testing::args(R"({"enabled":true})"));
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.as_string(), "Unable to save desktop preferences");
    EXPECT_EQ(logs.matching({"Desktop preference save failed", "preference_save_failed"}).size(),
              1u);
    EXPECT_TRUE(events().empty());
    auto now = harness_.call("get_desktop_theme");
    EXPECT_EQ(now.value.at("revision").to_number<std::int64_t>(), 0);
    EXPECT_FALSE(now.value.at("followOmarchyTheme").as_bool());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zq_shell::desktop_theme
