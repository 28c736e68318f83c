#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <zq_testing/appimage.hpp>
#include <zq_testing/read_only_mount.hpp>
#include <zq_webview/updater/minisign.hpp>
#include <zq_webview/updater/updater.hpp>

namespace fs = std::filesystem;
namespace zu = zq_webview::updater;

namespace {

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zq-updater-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
};

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string text(const std::vector<std::uint8_t>& data) {
    return {data.begin(), data.end()};
}

using zq_testing::appimage_package;

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

}  // namespace

TEST(InstallAppImage, ReplacesTheImageKeepingItsMode) {
    Folder folder;
    auto image = folder.path / "Morvessa.AppImage";
    std::ofstream(image) << "old image";
    ::chmod(image.c_str(), 0751);

    const auto package = appimage_package("new image");
    ASSERT_TRUE(zu::install_appimage(package, image));
    EXPECT_EQ(read(image), text(package));
    struct stat st {};
    ASSERT_EQ(::stat(image.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(entries(folder.path), 1u);
}

TEST(InstallAppImage, AFailedWriteLeavesTheOldImageAndNoTemporaryFile) {
    Folder folder;
    auto image = folder.path / "Morvessa.AppImage";
    std::ofstream(image) << "old image";
    int calls = 0;
    zu::InstallIo failing{[&](int, const void*, std::size_t) -> long {
        ++calls;
        errno = ENOSPC;
        return -1;
    }};
    auto result = zu::install_appimage(appimage_package("new image"), image, failing);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("No space left"), std::string::npos) << result.error();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(read(image), "old image");
    EXPECT_EQ(entries(folder.path), 1u);

    auto missing = zu::install_appimage(appimage_package("x"), folder.path / "absent.AppImage");
    EXPECT_FALSE(missing);
}

TEST(InstallAppImage, OnlyAnAppImageForThisMachineIsAccepted) {
    const std::string prefix = "updater: the package cannot run on this machine: ";
    auto cut_short = appimage_package("");
    cut_short.resize(20);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> package;
        const char* why;  // empty: accepted
    } cases[] = {
        {"an AppImage of this machine", appimage_package("runtime and image"), ""},
        {"a position-independent one", appimage_package("pie", {.type = ET_DYN}), ""},
        {"a script", bytes("#!/bin/sh\necho hello\n"), "it is not an ELF executable"},
        {"nothing at all", {}, "it is not an ELF executable"},
        {"a header cut short", cut_short, "its ELF header is cut short"},
        {"another architecture",
         appimage_package("x", {.machine = zq_testing::foreign_elf_machine()}),
         "it is built for another architecture"},
        {"an object file", appimage_package("x", {.type = ET_REL}), "it is not an executable"},
        {"an ELF executable that is no AppImage", appimage_package("x", {.appimage_mark = false}),
         "it is not a type-2 AppImage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto checked = zu::check_appimage_package(c.package);
        if (std::string_view(c.why).empty()) {
            EXPECT_TRUE(checked) << checked.error();
            continue;
        }
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error(), prefix + c.why);

        // Nothing such replaces the image, and nothing is left beside it.
        Folder folder;
        auto image = folder.path / "Morvessa.AppImage";
        std::ofstream(image) << "old image";
        auto installed = zu::install_appimage(c.package, image);
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), checked.error());
        EXPECT_EQ(read(image), "old image");
        EXPECT_EQ(entries(folder.path), 1u);
    }
}

TEST(InstallAppImage, AFolderThatTakesNoFileIsFoundBeforeAnyReplacement) {
    Folder folder;
    auto images = folder.path / "images";
    fs::create_directories(images);
    auto image = images / "Morvessa.AppImage";
    std::ofstream(image) << "old image";
    ASSERT_TRUE(zu::check_image_folder_writable(image));
    EXPECT_EQ(entries(images), 1u) << "the probe file is gone again";

    zq_testing::ReadOnlyMount read_only(images);
    if (!read_only.failure().empty()) GTEST_SKIP() << read_only.failure();
    auto checked = zu::check_image_folder_writable(image);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "updater: could not replace Morvessa.AppImage: cannot write in " +
                                   images.string() + ": Read-only file system");
    EXPECT_FALSE(zu::install_appimage(appimage_package("new image"), image));
    EXPECT_EQ(read(image), "old image");
}

TEST(InstallAppImage, TheSweepRemovesOnlyOurOwnLeftovers) {
    Folder folder;
    auto image = folder.path / "Morvessa.AppImage";
    std::ofstream(image) << "old image";
    auto at = [&](std::string_view name) { return folder.path / name; };
    for (auto name : {".Morvessa.AppImage.update-a1B2c3", ".Morvessa.AppImage.update-zzzzzz"})
        std::ofstream(at(name)) << "half an image";
    // Kept: other names, another user's file, a link and a folder of the leftover's shape.
    const char* kept[] = {".Morvessa.AppImage.update-abc",    ".Other.AppImage.update-a1B2c3",
                          "Morvessa.AppImage.update-a1B2c3",  ".Morvessa.AppImage.update-theirs",
                          ".Morvessa.AppImage.update-linked", ".Morvessa.AppImage.update-folder"};
    for (auto name : {kept[0], kept[1], kept[2], kept[3]}) std::ofstream(at(name)) << "other";
    ASSERT_EQ(::chown(at(kept[3]).c_str(), 65534, 65534), 0);
    fs::create_symlink(image, at(kept[4]));
    fs::create_directory(at(kept[5]));

    auto removed = zu::sweep_replacement_leftovers(image);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<fs::path>{at(".Morvessa.AppImage.update-a1B2c3"),
                                              at(".Morvessa.AppImage.update-zzzzzz")}));
    for (auto name : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(at(name)))) << name;
    EXPECT_EQ(read(image), "old image");
    EXPECT_TRUE(zu::sweep_replacement_leftovers(image).empty());
}

TEST(UpdaterTransport, SpeaksOnlyHttps) {
    zu::UpdaterConfig config;
    config.endpoints = {"http://127.0.0.1:9/stable.json"};
    auto checked = zu::check_for_release(config, "1.0.0");
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().find("only https"), std::string::npos) << checked.error();
    // The path's "json" must not make a transport failure read like a malformed answer.
    EXPECT_EQ(checked.error().find("stable.json"), std::string::npos) << checked.error();

    auto pair = zu::generate_key_pair();
    config.pubkey = pair.public_key_text;
    zu::Release release;
    release.download_url = "http://127.0.0.1:9/p.AppImage";
    std::atomic<bool> cancelled{false};
    auto downloaded = zu::download_package(config, release, {}, cancelled);
    ASSERT_FALSE(downloaded);
    EXPECT_NE(downloaded.error().find("only https"), std::string::npos);
}
