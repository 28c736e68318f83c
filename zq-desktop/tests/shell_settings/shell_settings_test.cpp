#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <zq_desktop/shell_settings/shell_settings.hpp>
#include <zq_testing/temp_folder.hpp>

using namespace zq_desktop::shell_settings;

TEST(ShellSettings, DefaultsForAMissingFileAndForAnEmptyObject) {
    zq_testing::TempFolder dir("zq-settings");
    auto missing = read_shell_settings(dir / "settings.json");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->auto_start);
    EXPECT_FALSE(missing->start_hidden);
    EXPECT_EQ(missing->language, "");
    EXPECT_TRUE(missing->sync_enabled);
    EXPECT_TRUE(missing->enabled);
    EXPECT_EQ(missing->position, QuickPanelPosition::Center);
    EXPECT_EQ(missing->double_tap_modifier, QuickPanelDoubleTapModifier::Disabled);
    EXPECT_TRUE(missing->keyboard_shortcuts.empty());

    std::ofstream(dir / "settings.json") << "{}";
    auto empty_object = read_shell_settings(dir / "settings.json");
    ASSERT_TRUE(empty_object);
    EXPECT_TRUE(empty_object->enabled);

    std::filesystem::create_directories(dir / "folder.json");
    EXPECT_FALSE(read_shell_settings(dir / "folder.json"));
}

TEST(ShellSettings, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        const char* error_part;
    } cases[] = {
        {"", false, ""},
        {"   \n", false, ""},
        {R"({"general":{"startup_mode":"hidden"}})", false, "unknown variant, expected"},
        {R"({"general":{},"general":{}})", false, "duplicate field `general`"},
        {R"({"general":{"auto_start":true,"auto_start":false}})", false,
         "duplicate field `auto_start`"},
        {R"({"sync":{"sync_enabled":"yes"}})", false, "invalid type"},
        {R"({"general":{"language":null},"extra":{"x":[1,2]},"quick_panel":{"enabled":false}})",
         true, ""},
        {R"({"general":[true,"silent","de-DE"]})", true, ""},
        {R"({"general":[true,"silent","de-DE",1]})", false, "invalid length"},
        {R"({} x)", false, ""},
    };
    for (const auto& c : cases) {
        auto parsed = parse_stored_settings(c.text);
        EXPECT_EQ(bool(parsed), c.ok) << c.text;
        if (!parsed) {
            EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
        }
    }
}

TEST(ShellSettings, StartupFormDerivesTheFlags) {
    auto lightweight = parse_stored_settings(R"({"general":{"startup_mode":"lightweight"}})");
    ASSERT_TRUE(lightweight);
    auto l = to_startup(*lightweight);
    EXPECT_TRUE(l.start_hidden);
    EXPECT_FALSE(l.silent_start);

    auto silent =
        parse_stored_settings(R"({"general":{"startup_mode":"silent","language":"pt-BR"}})");
    ASSERT_TRUE(silent);
    auto s = to_startup(*silent);
    EXPECT_TRUE(s.start_hidden);
    EXPECT_TRUE(s.silent_start);
    EXPECT_EQ(s.language, "pt-BR");

    auto panel = parse_stored_settings(
        R"({"quick_panel":{"enabled":false},"keyboard_shortcuts":{"toggle":"Ctrl+Alt+V","chord":["Ctrl+K","Ctrl+V"],"toggle":"Alt+V"}})");
    ASSERT_TRUE(panel);
    auto p = to_startup(*panel);
    EXPECT_FALSE(p.enabled);
    EXPECT_EQ(p.position, QuickPanelPosition::Center);
    EXPECT_EQ(p.keyboard_shortcuts.at("toggle"),
              zq_desktop::shortcuts::ShortcutKeyDto::single("Alt+V"));
    EXPECT_EQ(p.keyboard_shortcuts.at("chord"),
              zq_desktop::shortcuts::ShortcutKeyDto::multiple({"Ctrl+K", "Ctrl+V"}));
}

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <thread>

TEST(ShellSettings, LoadsOnABlockingThread) {
    boost::asio::io_context io;
    auto guard = boost::asio::make_work_guard(io);
    std::thread runner([&] { io.run(); });
    boost::asio::thread_pool blocking(1);
    auto result =
        boost::asio::co_spawn(io, load_shell_settings(blocking, "/nonexistent/settings.json"),
                              boost::asio::use_future)
            .get();
    EXPECT_TRUE(result);
    guard.reset();
    runner.join();
}
