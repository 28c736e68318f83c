// The dialog facility as callers on the runtime see it: the request reaches the main thread, each
// dialog gets its own answer, and a backend that fails to show one fails the await.

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <filesystem>
#include <future>
#include <string>
#include <vector>
#include <zq_testing/files.hpp>
#include <zq_testing/temp_folder.hpp>
#include <zq_webview/context.hpp>
#include <zq_webview/dialog.hpp>
#include <zq_webview/headless.hpp>
#include <zq_webview/permissions.hpp>

using namespace zq_webview;
namespace asio = boost::asio;

namespace {

DialogAnswer path_answer(std::string path) {
    return std::optional(DialogChoice{DialogChoice::Kind::Path, std::move(path)});
}

// Runs the application's loop on this thread and a runtime thread beside it.
class DialogFacility : public ::testing::Test {
  protected:
    void TearDown() override {
        guard_.reset();
        if (runtime_.joinable()) runtime_.join();
    }
    void start_runtime() {
        runtime_ = std::thread([this] { io_.run(); });
    }

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_{asio::make_work_guard(io_)};
    std::thread runtime_;
};

class ThrowingBackend : public HeadlessBackend {
  public:
    void show_dialog(DialogRequest, DialogCallback) override {
        throw std::runtime_error("the toolkit is gone");
    }
};

}  // namespace

TEST_F(DialogFacility, TwoDialogsAtOnceAreAnsweredEachByItsOwnUser) {
    auto backend = make_headless_backend();
    backend->hold_dialogs(true);
    App app(backend);
    start_runtime();

    auto show = [&](DialogAction action, std::string name) {
        return asio::co_spawn(io_,
                              show_dialog(*backend, {action, {{"ZIP archive", {"zip"}}}, name}),
                              asio::use_future);
    };
    std::future<DialogAnswer> first;
    std::future<DialogAnswer> second;
    std::thread user;
    app.run([&](App&) {
        first = show(DialogAction::SaveFile, "a.zip");
        user = std::thread([&] {
            while (backend->waiting_dialogs() < 1) std::this_thread::yield();
            second = show(DialogAction::OpenFile, "");
            while (backend->waiting_dialogs() < 2) std::this_thread::yield();
            // The first is answered while the second stays open, then the second is cancelled.
            EXPECT_TRUE(backend->answer_dialog(path_answer("/tmp/a.zip")));
            EXPECT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
            EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
            EXPECT_TRUE(backend->answer_dialog(std::optional<DialogChoice>{}));
            EXPECT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
            backend->post_to_main([&] { app.request_exit(0); });
        });
    });
    user.join();
    auto a = first.get();
    auto b = second.get();
    ASSERT_TRUE(a);
    EXPECT_EQ(**a, (DialogChoice{DialogChoice::Kind::Path, "/tmp/a.zip"}));
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->has_value());
    auto shown = backend->dialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              (DialogRequest{DialogAction::SaveFile, {{"ZIP archive", {"zip"}}}, "a.zip"}));
    EXPECT_EQ(shown[1].action, DialogAction::OpenFile);
}

TEST_F(DialogFacility, ScriptedAnswersComeFirstAndAnUnscriptedDialogFailsLikeOneWithoutDisplay) {
    auto backend = make_headless_backend();
    backend->script_dialog(std::optional(DialogChoice{DialogChoice::Kind::Url, "sftp://h/x"}));
    App app(backend);
    start_runtime();
    std::promise<std::pair<DialogAnswer, DialogAnswer>> done;
    app.run([&](App&) {
        asio::co_spawn(
            io_,
            [&]() -> asio::awaitable<void> {
                // Named requests: GCC 12 destroys a temporary in a co_await expression twice.
                DialogRequest open{DialogAction::OpenFile, {}, ""};
                DialogRequest folder{DialogAction::PickFolder, {}, ""};
                auto scripted = co_await show_dialog(*backend, std::move(open));
                auto unscripted = co_await show_dialog(*backend, std::move(folder));
                done.set_value({std::move(scripted), std::move(unscripted)});
                backend->post_to_main([&] { app.request_exit(0); });
            },
            asio::detached);
    });
    auto [scripted, unscripted] = done.get_future().get();
    ASSERT_TRUE(scripted);
    EXPECT_EQ(**scripted, (DialogChoice{DialogChoice::Kind::Url, "sftp://h/x"}));
    ASSERT_FALSE(unscripted);
    EXPECT_EQ(unscripted.error(), "dialog is unavailable: no display");
}

TEST_F(DialogFacility, ABackendThatThrowsFailsTheAwait) {
    auto backend = std::make_shared<ThrowingBackend>();
    App app(backend);
    start_runtime();
    std::promise<std::string> done;
    app.run([&](App&) {
        asio::co_spawn(
            io_,
            [&]() -> asio::awaitable<void> {
                std::string caught;
                try {
                    DialogRequest open{DialogAction::OpenFile, {}, ""};
                    (void)co_await show_dialog(*backend, std::move(open));
                } catch (const std::exception& e) {
                    caught = e.what();
                }
                done.set_value(caught);
                backend->post_to_main([&] { app.request_exit(0); });
            },
            asio::detached);
    });
    EXPECT_EQ(done.get_future().get(), "the toolkit is gone");
}

TEST(OpenerFacility, HeadlessRecordsCallsAndFailsWhenTold) {
    auto backend = make_headless_backend();
    EXPECT_TRUE(backend->open_path("/data"));
    backend->fail_opener("no handler");
    auto revealed = backend->reveal_item("/data/x.zip");
    ASSERT_FALSE(revealed);
    EXPECT_EQ(revealed.error(), "no handler");
    EXPECT_EQ(backend->opener_calls(), (std::vector<HeadlessBackend::OpenerCall>{
                                           {"open", "/data"}, {"reveal", "/data/x.zip"}}));
}

// The main window of an application whose table grants it the reveal facility, and a call of it.
class RevealFacility : public ::testing::Test {
  protected:
    void SetUp() override {
        auto context = std::make_shared<Context>();
        PermissionTable table;
        table.allowed["plugin:opener|reveal_item_in_dir"] = {PermissionGrant{{"main"}, {}, true}};
        context->permissions = std::make_shared<PermissionTable>(std::move(table));
        app_.set_context(context);
        WindowDefinition main;
        main.label = "main";
        ASSERT_TRUE(app_.create_window(main));
    }

    std::pair<bool, boost::json::value> reveal(const std::string& path) {
        auto answer = std::make_shared<std::promise<std::pair<bool, boost::json::value>>>();
        backend->page_invoke("main", "plugin:opener|reveal_item_in_dir",
                             boost::json::object{{"path", path}},
                             [answer](bool ok, boost::json::value v) {
                                 answer->set_value({ok, std::move(v)});
                             });
        backend->drain();
        auto future = answer->get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    }

    std::shared_ptr<HeadlessBackend> backend = make_headless_backend();

  private:
    App app_{backend};
};

TEST_F(RevealFacility, ThePagesRevealFacilityShowsTheItemThroughTheOpener) {
    const std::string item = std::filesystem::temp_directory_path().string();
    EXPECT_TRUE(reveal(item).first);
    backend->fail_opener("no file manager");
    auto failed = reveal(item);
    EXPECT_FALSE(failed.first);
    EXPECT_EQ(failed.second, boost::json::value("no file manager"));
    EXPECT_FALSE(reveal("/no/such/item").first);
    EXPECT_EQ(backend->opener_calls(),
              (std::vector<HeadlessBackend::OpenerCall>{{"reveal", item}, {"reveal", item}}));
}

// The system reads a path only up to a NUL, so a path holding one would reveal another item: it
// is answered as one that does not exist. Any other character a file name may hold is its own.
TEST_F(RevealFacility, APathWithANulIsAMissingOneAndAnyOtherCharacterIsTheItemsOwn) {
    zq_testing::TempFolder folder;
    const auto archive = (folder / "logs.zip").string();
    zq_testing::write_text(archive, "zip");

    using namespace std::string_literals;
    const std::string refused[] = {
        archive + "\0"s, archive + "\0.evil"s, folder.path().string() + "\0/../../etc/passwd"s,
        "/\0"s,          "/\0"s + archive,
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path.size());
        auto answer = reveal(path);
        EXPECT_FALSE(answer.first);
        EXPECT_EQ(answer.second, boost::json::value("path does not exist: " + path));
    }
    EXPECT_TRUE(backend->opener_calls().empty());

    const std::string names[] = {
        "line\nbreak.zip",      "tab\there.zip", "-leading dash.zip", "back\\slash.zip",
        "quote\"s 'marks'.zip", "\u202Epiz.txt", "\u00E9t\u00E9.zip", "#1 & $HOME.zip",
    };
    std::vector<HeadlessBackend::OpenerCall> revealed;
    for (const auto& name : names) {
        const auto item = (folder / name).string();
        zq_testing::write_text(item, "zip");
        auto answer = reveal(item);
        EXPECT_TRUE(answer.first) << name << ": " << answer.second;
        revealed.push_back({"reveal", item});
    }
    EXPECT_EQ(backend->opener_calls(), revealed);
}
