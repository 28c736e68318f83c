// Restarting into a new copy of the program: the copy is started (and known to have started)
// before this process begins to exit; when it cannot start, this one keeps its single-instance
// socket and runs on.

#include "restart.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <zq_testing/environment.hpp>
#include <zq_testing/eventually.hpp>
#include <zq_testing/files.hpp>
#include <zq_testing/temp_folder.hpp>
#include <zq_webview/headless.hpp>

using namespace zq_webview;
namespace fs = std::filesystem;

namespace {

// A program that writes its arguments into `marker` when it runs.
fs::path marker_script(const fs::path& folder, const fs::path& marker) {
    auto script = folder / "successor.sh";
    zq_testing::write_text(script, "#!/bin/sh\necho \"$0 $*\" > '" + marker.string() + "'\n");
    ::chmod(script.c_str(), 0755);
    return script;
}

}  // namespace

TEST(SpawnDetached, SucceedsOnlyOnceTheProgramRuns) {
    zq_testing::TempFolder folder;
    const auto marker = folder.path() / "ran.txt";
    auto script = marker_script(folder.path(), marker);
    ASSERT_TRUE(spawn_detached(script, {script.string(), "--autostart"}));
    EXPECT_TRUE(zq_testing::eventually([&] { return fs::exists(marker); }));
    EXPECT_TRUE(zq_testing::eventually(
        [&] { return zq_testing::read_text(marker) == script.string() + " --autostart\n"; }));

    auto not_executable = folder.path() / "plain.AppImage";
    zq_testing::write_text(not_executable, "not a program");
    ::chmod(not_executable.c_str(), 0644);
    struct Case {
        fs::path program;
        const char* error;
    } cases[] = {
        {folder.path() / "absent", "exec: No such file or directory"},
        {not_executable, "exec: Permission denied"},
    };
    for (const auto& c : cases) {
        auto started = spawn_detached(c.program, {c.program.string()});
        ASSERT_FALSE(started) << c.program;
        EXPECT_EQ(started.error(), "could not start " + c.program.string() + ": " + c.error);
    }
}

TEST(Restart, ASuccessorThatCannotStartLeavesThisProcessRunningWithItsSocket) {
    zq_testing::TempFolder folder;
    auto image = folder.path() / "Morvessa.AppImage";
    zq_testing::write_text(image, "not a program");
    ::chmod(image.c_str(), 0644);
    // We run from that image as far as the restart can tell.
    zq_testing::ScopedEnvironment env(
        {{"APPIMAGE", image.string()},
         {"APPDIR", fs::canonical("/proc/self/exe").parent_path().string()}});

    auto backend = make_headless_backend();
    App app(backend);
    std::vector<std::string> seen;
    Handlers handlers;
    handlers.exit_requested = [&](App&, ExitRequested&) { seen.emplace_back("exit requested"); };
    handlers.exit = [&](App&, const Exit&) { seen.emplace_back("exit"); };
    app.set_handlers(std::move(handlers));
    app.set_restart_hooks([&] { seen.emplace_back("release"); },
                          [&]() -> zq::Status<std::string> {
                              seen.emplace_back("reclaim");
                              return zq::ok();
                          });

    auto failed = app.restart_now();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "could not start " + image.string() + ": exec: Permission denied");
    EXPECT_EQ(seen, (std::vector<std::string>{"release", "reclaim"}));
    EXPECT_FALSE(backend->exit_code());

    // A runnable image: started first, then this process exits with code 0.
    const auto marker = folder.path() / "ran.txt";
    fs::copy_file(marker_script(folder.path(), marker), image,
                  fs::copy_options::overwrite_existing);
    ::chmod(image.c_str(), 0755);
    seen.clear();
    ASSERT_TRUE(app.restart_now());
    EXPECT_EQ(seen, (std::vector<std::string>{"release", "exit requested", "exit"}));
    EXPECT_EQ(backend->exit_code(), 0);
    EXPECT_TRUE(zq_testing::eventually([&] { return fs::exists(marker); }));
    EXPECT_FALSE(app.restart_now()) << "only once";
}
