#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "zq_platform/atomic_write.hpp"
#include "zq_platform/autostart.hpp"
#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_platform {
namespace {
namespace fs = std::filesystem;
using zq_testing::read_text;
using zq_testing::TempFolder;
using zq_testing::write_text;

// The command line GLib would launch from an entry: the key file's unescaping, the field-code
// "%%", then the shell-style quoting.
std::vector<std::string> launched_argv(const fs::path& entry) {
    GKeyFile* file = g_key_file_new();
    std::vector<std::string> out;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        std::string line;
        for (const char* p = exec; p && *p; ++p) {
            if (p[0] == '%' && p[1] == '%') ++p;
            line += *p;
        }
        g_free(exec);
        gchar** argv = nullptr;
        if (g_shell_parse_argv(line.c_str(), nullptr, &argv, nullptr))
            for (gchar** a = argv; *a; ++a) out.emplace_back(*a);
        g_strfreev(argv);
    }
    g_key_file_free(file);
    return out;
}

XdgAutostartOptions options_in(const fs::path& folder, fs::path exe) {
    return {"org.example.zq-test", "Test", {"--autostart"}, folder, std::move(exe)};
}

TEST(XdgAutostart, GlibReadsBackTheExecutableAndArgumentThroughEveryEscape) {
    TempFolder tmp;
    for (const std::string exe :
         {"/opt/My App/morvessa", "/opt/it's \"quoted\"/bin", "/opt/$HOME/`id`/x", "/opt/100%/%u",
          R"(/opt/back\slash\\/x)", "/plain/path"}) {
        auto autostart = make_xdg_autostart(options_in(tmp.path(), exe));
        ASSERT_TRUE(autostart->enable()) << exe;
        EXPECT_EQ(launched_argv(tmp / "org.example.zq-test.desktop"),
                  (std::vector<std::string>{exe, "--autostart"}))
            << exe;
    }
}

TEST(XdgAutostart, EnableRewritesDisableRemovesOnlyWhatIsThere) {
    TempFolder tmp;
    const auto folder = tmp / "config" / "autostart";
    auto autostart = make_xdg_autostart(options_in(folder, "/opt/old"));
    EXPECT_EQ(autostart->is_enabled().value(), false);
    EXPECT_TRUE(autostart->disable());  // nothing there: nothing to do
    ASSERT_TRUE(autostart->enable());   // creates the folder too
    EXPECT_EQ(autostart->is_enabled().value(), true);

    // A moved executable is registered again over the old entry.
    auto moved = make_xdg_autostart(options_in(folder, "/opt/new"));
    ASSERT_TRUE(moved->enable());
    EXPECT_EQ(launched_argv(folder / "org.example.zq-test.desktop").front(), "/opt/new");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    ASSERT_TRUE(moved->disable());
    EXPECT_EQ(moved->is_enabled().value(), false);
    EXPECT_FALSE(fs::exists(folder / "org.example.zq-test.desktop"));
}

TEST(XdgAutostart, AFileWhereTheFolderGoesFailsEnableWithItsReason) {
    // Runs as root in CI: the obstacle is a file, not a permission.
    TempFolder tmp;
    write_text(tmp / "autostart", "not a folder");
    auto autostart = make_xdg_autostart(options_in(tmp / "autostart", "/opt/x"));
    auto enabled = autostart->enable();
    ASSERT_FALSE(enabled);
    EXPECT_NE(enabled.error().find("autostart"), std::string::npos) << enabled.error();
}

TEST(XdgAutostart, AControlCharacterInThePathFailsEnable) {
    TempFolder tmp;
    auto autostart = make_xdg_autostart(options_in(tmp.path(), "/opt/line\nbreak"));
    EXPECT_FALSE(autostart->enable());
    EXPECT_FALSE(fs::exists(tmp / "org.example.zq-test.desktop"));
}

TEST(XdgAutostart, DefaultsFollowXdgConfigHomeAndTheRunningProgram) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", "/tmp/zq-config-home", 1);
    EXPECT_EQ(default_autostart_folder(), fs::path("/tmp/zq-config-home/autostart"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as relative values must be
    EXPECT_NE(default_autostart_folder(), fs::path("relative/autostart"));
    if (saved)
        ::setenv("XDG_CONFIG_HOME", saved, 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");

    const char* appimage = std::getenv("APPIMAGE");
    ::unsetenv("APPIMAGE");
    EXPECT_EQ(current_executable().value(), fs::read_symlink("/proc/self/exe"));
    ::setenv("APPIMAGE", "/home/u/Morvessa.AppImage", 1);
    EXPECT_EQ(current_executable().value(), fs::path("/home/u/Morvessa.AppImage"));
    if (appimage)
        ::setenv("APPIMAGE", appimage, 1);
    else
        ::unsetenv("APPIMAGE");
}

TEST(UniqueTemporaryWrite, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    TempFolder tmp;
    const auto target = tmp / "prefs.json";
    write_text(target, "old");
    ASSERT_TRUE(write_file_via_unique_temporary(target, "new"));
    EXPECT_EQ(read_text(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(UniqueTemporaryWrite, AFailedRenameKeepsTheOldFileAndRemovesTheTemporaryOne) {
    TempFolder tmp;
    const auto target = tmp / "prefs.json";
    fs::create_directory(target);  // a folder in the way: rename onto it fails
    write_text(target / "inside", "kept");
    auto written = write_file_via_unique_temporary(target, "new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().stage, AtomicWriteStage::rename);
    EXPECT_EQ(read_text(target / "inside"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(UniqueTemporaryWrite, AFixedTemporaryNameInTheWayDoesNotMatter) {
    TempFolder tmp;
    const auto target = tmp / "prefs.json";
    fs::create_directory(temporary_path_for(target));
    ASSERT_TRUE(write_file_via_unique_temporary(target, "new"));
    EXPECT_EQ(read_text(target), "new");
}

}  // namespace
}  // namespace zq_platform
