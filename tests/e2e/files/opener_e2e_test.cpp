// The opener facility of the GTK backend as a desktop runs it: GIO's default handler for folders,
// taken from the test's own XDG folders, and the file manager's ShowItems on a private bus.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <zq_webview/context.hpp>
#include <zq_webview/gtk.hpp>

#include "private_bus.hpp"
#include "session.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zq_e2e;

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OpenerE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
        if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no dbus-daemon";
        x_ = std::make_unique<Xvfb>();
        ASSERT_TRUE(x_->ok());
        bus_ = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus_->ok());
        // Everything GIO and GTK look at belongs to this test, set before either starts.
        setenv("DISPLAY", x_->display().c_str(), 1);
        bus_->use_in_this_process();
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home_.path() / "share").c_str(), 1);
        setenv("XDG_DATA_DIRS", (home_.path() / "system").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (home_.path() / "system-config").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        install_folder_handler();

        auto context = std::make_shared<zq_webview::Context>();
        auto backend = zq_webview::make_gtk_backend(context, {});
        ASSERT_TRUE(backend) << backend.error();
        backend_ = std::move(*backend);
    }

    // A handler for folders that writes down the path it was given.
    void install_folder_handler() {
        const auto apps = home_.path() / "share" / "applications";
        fs::create_directories(apps);
        const auto script = home_.path() / "folder-handler.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record().string()
                              << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        std::ofstream(apps / "zq-test-folders.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test folders\nExec=" << script.string()
            << " %f\nMimeType=inode/directory;\nNoDisplay=true\n";
        fs::create_directories(home_.path() / "config");
        std::ofstream(home_.path() / "config" / "mimeapps.list")
            << "[Default Applications]\ninode/directory=zq-test-folders.desktop\n";
    }
    fs::path record() const { return home_.path() / "opened.txt"; }
    bool recorded(const std::string& line) {
        return eventually(
            [&] { return read_text(record()).find(line + "\n") != std::string::npos; }, 10s);
    }

    Home home_;
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<PrivateBus> bus_;
    std::shared_ptr<zq_webview::Backend> backend_;
};

TEST_F(OpenerE2E, TheFolderHandlerReceivesAFolderWhosePathHoldsABlankAndAHash) {
    const auto folder = home_.path() / "Morvessa data #2";
    fs::create_directories(folder);
    auto opened = backend_->open_path(folder.string());
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE(recorded(folder.string())) << read_text(record());
}

TEST_F(OpenerE2E, TheFileManagerIsAskedToShowTheItemItself) {
    const auto item = home_.path() / "exports #1" / "logs 2025.zip";
    fs::create_directories(item.parent_path());
    std::ofstream(item) << "zip";
    auto manager = std::make_unique<Process>(
        test_bin_dir() / "zq-fake-file-manager", std::vector<std::string>{},
        std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", bus_->address()}},
        home_.path() / "file-manager.txt");
    ASSERT_TRUE(eventually([&] {
        return read_text(home_.path() / "file-manager.txt").find("ready") != std::string::npos;
    }));

    auto revealed = backend_->reveal_item(item.string());
    ASSERT_TRUE(revealed) << revealed.error();
    EXPECT_NE(read_text(home_.path() / "file-manager.txt")
                  .find("ShowItems file://" + home_.path().string() +
                        "/exports%20%231/logs%202025.zip\n"),
              std::string::npos)
        << read_text(home_.path() / "file-manager.txt");
    EXPECT_FALSE(fs::exists(record())) << "the folder was opened as well";
}

TEST_F(OpenerE2E, WithoutAFileManagerTheItemsFolderOpensNotTheItem) {
    const auto item = home_.path() / "exports #1" / "logs.zip";
    fs::create_directories(item.parent_path());
    std::ofstream(item) << "zip";
    auto revealed = backend_->reveal_item(item.string());
    ASSERT_TRUE(revealed) << revealed.error();
    EXPECT_TRUE(recorded(item.parent_path().string())) << read_text(record());
    EXPECT_EQ(read_text(record()).find("logs.zip"), std::string::npos);
}

TEST_F(OpenerE2E, WithoutAHandlerTheErrorIsGiosOwnText) {
    fs::remove(home_.path() / "config" / "mimeapps.list");
    fs::remove(home_.path() / "share" / "applications" / "zq-test-folders.desktop");
    const auto folder = home_.path() / "nobody opens this";
    fs::create_directories(folder);
    auto opened = backend_->open_path(folder.string());
    ASSERT_FALSE(opened);
    EXPECT_FALSE(opened.error().empty());
}

}  // namespace
