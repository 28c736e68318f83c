#include "zq_platform/app_dirs.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_platform {
namespace {
namespace fs = std::filesystem;
using zq_testing::TempFolder;

EnvReader env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(AppDirs, ProfileNameValidity) {
    struct Case {
        std::string name;
        bool valid;
    };
    for (const auto& c : std::vector<Case>{{"work", true},
                                           {"Work_2-b", true},
                                           {"", false},
                                           {"my profile", false},
                                           {"a.b", false},
                                           {"ä", false},
                                           {"../x", false}}) {
        EXPECT_EQ(is_valid_profile_name(c.name), c.valid) << c.name;
    }
}

TEST(AppDirs, RuntimeProfileIsTakenUntrimmedAndEmptyMeansNone) {
    EXPECT_EQ(runtime_profile(env_of({})), std::nullopt);
    EXPECT_EQ(runtime_profile(env_of({{"ZQ_PROFILE", ""}})), std::nullopt);
    EXPECT_EQ(runtime_profile(env_of({{"ZQ_PROFILE", " work "}})), " work ");
    EXPECT_EQ(runtime_profile(env_of({{"ZQ_PROFILE", "\xff"}})), std::nullopt);
}

TEST(AppDirs, DevelopmentEnvironment) {
    struct Case {
        std::optional<std::string> value;
        bool dev;
    };
    for (const auto& c : std::vector<Case>{{std::nullopt, false},
                                           {"development", true},
                                           {"DEV", true},
                                           {"Development", true},
                                           {" dev", false},
                                           {"production", false}}) {
        auto env = c.value ? env_of({{"MORVESSA_ENV", *c.value}}) : env_of({});
        EXPECT_EQ(is_development_env(env), c.dev) << c.value.value_or("<unset>");
    }
}

TEST(AppDirs, LocalDataFolderFollowsXdg) {
    EXPECT_EQ(local_app_data_dir(env_of({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}})),
              fs::path("/x/data"));
    EXPECT_EQ(local_app_data_dir(env_of({{"XDG_DATA_HOME", ""}, {"HOME", "/h"}})),
              fs::path("/h/.local/share"));
    EXPECT_EQ(local_app_data_dir(env_of({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}})),
              fs::path("/h/.local/share"));
}

TEST(AppDirs, PortableDecision) {
    TempFolder tmp;
    const fs::path exe = tmp / "morvessa";
    struct Case {
        std::optional<std::string> variable;
        bool marker_file;
        bool marker_folder;
        bool portable;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false, false, false},
        {"1", false, false, true},
        {"  TRUE \t", false, false, true},
        {"Yes", false, false, true},
        {"y", false, false, false},
        {"2", false, false, false},
        {"on", false, false, false},
        {"false", true, false, true},  // the variable never disables the marker
        {std::nullopt, true, false, true},
        {std::nullopt, false, true, false},  // a folder named portable.dat does not count
    };
    for (const auto& c : cases) {
        fs::remove_all(tmp / "portable.dat");
        if (c.marker_file) zq_testing::write_text(tmp / "portable.dat", "");
        if (c.marker_folder) fs::create_directory(tmp / "portable.dat");
        auto env = c.variable ? env_of({{"ZQ_PORTABLE", *c.variable}}) : env_of({});
        auto dir = detect_portable_data_dir(env, exe);
        if (c.portable) {
            EXPECT_EQ(dir, tmp / "data") << c.variable.value_or("<unset>");
        } else {
            EXPECT_EQ(dir, std::nullopt) << c.variable.value_or("<unset>");
        }
    }
    EXPECT_EQ(detect_portable_data_dir(env_of({{"ZQ_PORTABLE", "1"}}), std::nullopt), std::nullopt);
}

TEST(AppDirs, PortableDecisionIsKeptOnceMade) {
    TempFolder tmp;
    std::map<std::string, std::string> vars{{"ZQ_PORTABLE", "1"}};
    int lookups = 0;
    PortableModeCache cache(
        [&vars](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
            return it == vars.end() ? std::nullopt : std::optional(it->second);
        },
        [&] {
            ++lookups;
            return std::optional(tmp / "morvessa");
        });
    EXPECT_EQ(cache.get(), tmp / "data");
    vars.clear();
    EXPECT_EQ(cache.get(), tmp / "data");
    EXPECT_EQ(lookups, 1);
}

TEST(AppDirs, Resolvers) {
    const fs::path base = "/home/u/.local/share";
    const fs::path portable = "/opt/m/data";
    struct Case {
        std::string label;
        AppDirInputs inputs;
        std::optional<fs::path> root;
        std::optional<fs::path> logs;
    };
    const std::vector<Case> cases = {
        {"plain",
         {std::nullopt, base, std::nullopt},
         base / "app.morvessa.desktop",
         base / "app.morvessa.desktop" / "logs"},
        {"profile",
         {std::nullopt, base, "work"},
         base / "app.morvessa.desktop-work",
         base / "app.morvessa.desktop-work" / "logs"},
        {"invalid profile",
         {std::nullopt, base, "my profile"},
         base / "app.morvessa.desktop-my profile",
         std::nullopt},
        {"portable",
         {portable, base, std::nullopt},
         portable / "app.morvessa.desktop",
         portable / "logs"},
        {"portable with profile",
         {portable, base, "work"},
         portable / "app.morvessa.desktop-work",
         portable / "logs"},
        {"portable with invalid profile",
         {portable, base, "a b"},
         portable / "app.morvessa.desktop-a b",
         std::nullopt},
        {"no base", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_app_data_root(c.inputs), c.root) << c.label;
        EXPECT_EQ(resolve_app_log_dir(c.inputs), c.logs) << c.label;
    }
}

TEST(AppImage, RunningOneNeedsTheImageFileAndOurExecutableUnderItsMount) {
    TempFolder folder;
    const auto image = folder.path() / "Morvessa.AppImage";
    const auto mount = folder.path() / "mount";
    fs::create_directories(mount / "usr" / "bin");
    std::ofstream(image) << "image";
    const auto exe = mount / "usr" / "bin" / "morvessa";
    const auto env = env_of({{"APPIMAGE", image.string()}, {"APPDIR", mount.string()}});
    EXPECT_EQ(running_appimage(env, exe), image);
    EXPECT_FALSE(running_appimage(env, fs::path("/usr/bin/morvessa")));
    EXPECT_FALSE(running_appimage(env, std::nullopt));
    EXPECT_FALSE(running_appimage(env_of({{"APPDIR", mount.string()}}), exe));
    EXPECT_FALSE(running_appimage(
        env_of({{"APPIMAGE", folder.path().string()}, {"APPDIR", mount.string()}}), exe));
    EXPECT_FALSE(running_appimage(
        env_of({{"APPIMAGE", image.string()}, {"APPDIR", (mount / "usr" / "lib").string()}}), exe));
}

}  // namespace
}  // namespace zq_platform
