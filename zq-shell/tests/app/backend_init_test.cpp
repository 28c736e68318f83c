#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <zq_testing/files.hpp>
#include <zq_testing/temp_folder.hpp>

#include "app/shell.hpp"

using namespace zq_shell::app;
namespace fs = std::filesystem;

namespace {
using zq_testing::read_text;
using zq_testing::TempFolder;
}  // namespace

TEST(DefaultDeviceName, WritesTheComputerNameOnlyWhenMissing) {
    TempFolder dir("zq-shell");
    auto settings = dir.path() / "settings.json";
    ASSERT_TRUE(initialize_default_device_name(settings, "desk"));
    EXPECT_EQ(read_text(settings), "{\n  \"general\": {\n    \"device_name\": \"desk\"\n  }\n}");
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json.tmp"));

    std::ofstream(settings) << R"({"z":1,"general":{"device_name":"","b":[1,{"y":2,"x":1}]}})";
    ASSERT_TRUE(initialize_default_device_name(settings, "desk"));
    EXPECT_EQ(
        read_text(settings),
        "{\n  \"general\": {\n    \"b\": [\n      1,\n      {\n        \"x\": 1,\n        \"y\": "
        "2\n      }\n    ],\n    \"device_name\": \"desk\"\n  },\n  \"z\": 1\n}");

    const auto before = fs::last_write_time(settings);
    ASSERT_TRUE(initialize_default_device_name(settings, "other"));
    EXPECT_EQ(fs::last_write_time(settings), before);
}

TEST(DefaultDeviceName, RefusesDocumentsOfTheWrongShape) {
    TempFolder dir("zq-shell");
    auto settings = dir.path() / "settings.json";
    std::ofstream(settings) << "[1]";
    auto root = initialize_default_device_name(settings, "desk");
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error(), "settings root must be a JSON object");
    std::ofstream(settings, std::ios::trunc) << R"({"general":"x"})";
    auto general = initialize_default_device_name(settings, "desk");
    ASSERT_FALSE(general);
    EXPECT_EQ(general.error(), "settings.general must be a JSON object");
    EXPECT_EQ(read_text(settings), R"({"general":"x"})");
}

TEST(DefaultDeviceName, LeavesADocumentWithARepeatedMemberAsItIs) {
    TempFolder dir("zq-shell");
    auto settings = dir.path() / "settings.json";
    const std::string written =
        R"({"general":{"language":"de","launch_at_login":true},"general":{"device_name":""}})";
    std::ofstream(settings) << written;
    auto named = initialize_default_device_name(settings, "desk");
    ASSERT_FALSE(named);
    EXPECT_NE(named.error().find("duplicate field `general`"), std::string::npos) << named.error();
    EXPECT_EQ(read_text(settings), written);
}

TEST(DefaultDeviceName, KeepsNumbersAsWrittenAndWritesThroughASymbolicLink) {
    TempFolder dir("zq-shell");
    const auto real = dir.path() / "dotfiles" / "settings.json";
    fs::create_directories(real.parent_path());
    std::ofstream(real)
        << R"({"general":{"device_name":""},"sync":{"big":123456789012345678901234567890,)"
           R"("ratio":0.1,"list":[1.50,-0.0,1E+2]}})";
    const auto settings = dir.path() / "settings.json";
    fs::create_symlink(real, settings);

    ASSERT_TRUE(initialize_default_device_name(settings, "desk"));
    EXPECT_TRUE(fs::is_symlink(settings));
    const std::string text = read_text(real);
    for (const char* kept : {R"("device_name": "desk")", "123456789012345678901234567890",
                             R"("ratio": 0.1)", "1.50", "-0.0", "1E+2"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " missing from\n" << text;
}

// A link to a file not made yet: the file is made where the link points, when that folder
// exists; otherwise nothing is written anywhere and the error says why.
TEST(DefaultDeviceName, ALinkToAFileNotMadeYetGetsItAtItsTargetOrNothing) {
    TempFolder dir("zq-shell");
    const auto settings = dir.path() / "data" / "settings.json";
    fs::create_directories(settings.parent_path());
    fs::create_directories(dir.path() / "dotfiles");
    fs::create_symlink("../dotfiles/settings.json", settings);
    ASSERT_TRUE(initialize_default_device_name(settings, "desk"));
    EXPECT_TRUE(fs::is_symlink(settings));
    EXPECT_EQ(read_text(dir.path() / "dotfiles" / "settings.json"),
              "{\n  \"general\": {\n    \"device_name\": \"desk\"\n  }\n}");
    EXPECT_EQ(std::distance(fs::directory_iterator(settings.parent_path()), {}), 1);

    fs::remove(settings);
    fs::create_symlink(dir.path() / "gone" / "settings.json", settings);
    auto named = initialize_default_device_name(settings, "desk");
    ASSERT_FALSE(named);
    EXPECT_NE(named.error().find("whose folder does not exist; nothing is written"),
              std::string::npos)
        << named.error();
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    EXPECT_EQ(fs::read_symlink(settings), dir.path() / "gone" / "settings.json");
    EXPECT_EQ(std::distance(fs::directory_iterator(settings.parent_path()), {}), 1);
}

// The file is the daemon's too: one the daemon would not use is left as it is, whatever its
// device name, unless the device name is all that keeps it from being used.
TEST(DefaultDeviceName, LeavesAFileTheDaemonWouldNotUseAsItIsUnlessOnlyItsNameIsWrong) {
    struct Case {
        const char* name;
        std::string text;
        const char* why;  // empty: the file gets the name and keeps every other member
    };
    const std::string others =
        R"("language":"de-DE","theme":"dark"},"sync":{"sync_enabled":false},)"
        R"("foreign":{"ratio":0.1,"big":123456789012345678901234567890}})";
    const Case cases[] = {
        {"a wrong type for the shell's reader", R"({"general":{"language":5}})", "invalid type"},
        {"an enumeration value outside its list", R"({"general":{"theme":"purple"}})",
         "unknown variant"},
        {"a wrong type for the daemon", R"({"sync":{"sync_enabled":"no"}})", "invalid type"},
        {"a newer schema", R"({"schema_version":2,"general":{}})", "newer version"},
        {"a repeated member elsewhere", R"({"sync":{"sync_enabled":true,"sync_enabled":false}})",
         "duplicate field"},
        {"a named device in a refused file", R"({"general":{"device_name":"Desk","language":5}})",
         "invalid type"},
        {"the name given twice", R"({"general":{"device_name":5,"device_name":""}})",
         "duplicate field"},
        {"the name and something else wrong", R"({"general":{"device_name":5,"theme":"x"}})",
         "unknown variant"},
        {"a number as the name", R"({"general":{"device_name":5,)" + others, ""},
        {"null as the name", R"({"general":{"device_name":null,)" + others, ""},
        {"an empty name", R"({"general":{"device_name":"",)" + others, ""},
        {"a list as the name", R"({"general":{"device_name":["a"],)" + others, ""},
        {"no name", R"({"general":{)" + others, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir("zq-shell");
        const auto settings = dir.path() / "settings.json";
        std::ofstream(settings) << c.text;
        auto named = initialize_default_device_name(settings, "desk");
        if (*c.why) {
            ASSERT_FALSE(named);
            EXPECT_NE(named.error().find(c.why), std::string::npos) << named.error();
            EXPECT_NE(named.error().find("the file is left unchanged"), std::string::npos)
                << named.error();
            EXPECT_EQ(read_text(settings), c.text) << "byte for byte";
            continue;
        }
        ASSERT_TRUE(named) << named.error();
        const auto text = read_text(settings);
        auto file = boost::json::parse(text);
        EXPECT_EQ(file.at("general").at("device_name"), "desk");
        EXPECT_EQ(file.at("general").at("language"), "de-DE");
        EXPECT_EQ(file.at("general").at("theme"), "dark");
        EXPECT_EQ(file.at("sync").at("sync_enabled"), false);
        for (const char* kept : {R"("ratio": 0.1)", "123456789012345678901234567890"})
            EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
    }
}
