#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <iterator>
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

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

}  // namespace

TEST(InstallAppImage, ReplacesTheImageKeepingItsMode) {
    Folder folder;
    auto image = folder.path / "Morvessa.AppImage";
    std::ofstream(image) << "old image";
    ::chmod(image.c_str(), 0751);

    ASSERT_TRUE(zu::install_appimage(bytes("new image"), image));
    EXPECT_EQ(read(image), "new image");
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
    auto result = zu::install_appimage(bytes("new image"), image, failing);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("No space left"), std::string::npos) << result.error();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(read(image), "old image");
    EXPECT_EQ(entries(folder.path), 1u);

    auto missing = zu::install_appimage(bytes("x"), folder.path / "absent.AppImage");
    EXPECT_FALSE(missing);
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
