// The bundle commands against the stand-in daemon, with the user's dialog answers scripted.

#include <zq_webview/dialog.hpp>

#include "fixture.hpp"

namespace zq_shell::files_testing {
namespace {

using zq_webview::DialogAction;

class ConfigCommands : public ShellFilesTest {
  protected:
    void SetUp() override {
        ShellFilesTest::SetUp();
        connect_daemon();
    }
    void unlock_encryption() {
        set_data("encryption.state", json::object{{"initialized", true}, {"sessionReady", true}});
    }
    static json::object open_args(std::string password, std::string source) {
        return json::object{{"password", password}, {"sourcePath", source}};
    }
};

TEST_F(ConfigCommands, RequestBodiesAreExactlyTheOnesTheDaemonReads) {
    unlock_encryption();
    auto preview = call("preview_config_import", open_args("bundle-pass", "/b/x \"1\".zqbundle"));
    ASSERT_TRUE(preview.ok) << preview.value;
    EXPECT_EQ(json::serialize(preview.value),
              R"({"appVersion":"1.0.0","sourceMode":"installed","createdAtUnixMs":1718000000000,)"
              R"("profileId":"default","deviceFingerprint":"SHA256:stand-in"})");

    auto staged = call("import_config_package", open_args("bundle-pass", "/b/x.zqbundle"));
    ASSERT_TRUE(staged.ok) << staged.value;
    EXPECT_EQ(json::serialize(staged.value),
              R"({"stagedOk":true,"unlockRequiredAfterApply":false})");

    backend_->script_dialog(chose_path("/tmp/out/my.zqbundle"));
    auto exported = call("export_config_package");
    ASSERT_TRUE(exported.ok) << exported.value;
    EXPECT_EQ(json::serialize(exported.value), R"({"path":"/tmp/out/my.zqbundle"})");

    auto body = [&](std::string_view path) {
        auto seen = requests_to(path);
        EXPECT_EQ(seen.size(), 1u) << path;
        return seen.empty() ? std::string() : std::string(seen.back().at("body").as_string());
    };
    EXPECT_EQ(body("/config/import/preview"),
              R"({"password":"bundle-pass","sourcePath":"/b/x \"1\".zqbundle"})");
    EXPECT_EQ(body("/config/import"),
              R"({"password":"bundle-pass","sourcePath":"/b/x.zqbundle","confirmed":true})");
    EXPECT_EQ(body("/config/export"), R"({"targetPath":"/tmp/out/my.zqbundle"})");

    auto dialogs = backend_->dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], (zq_webview::DialogRequest{DialogAction::SaveFile,
                                                     {{"Morvessa config bundle", {"zqbundle"}}},
                                                     "morvessa-config.zqbundle"}));
    EXPECT_EQ(logged({"config import staged for next boot", "unlock_required_after_apply"}), 1u);
    EXPECT_EQ(logged({"config export bundle written"}), 1u);
    // Neither the passphrase nor a path reaches a log line.
    for (const auto& line : logs_->lines()) {
        EXPECT_EQ(line.find("bundle-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find(".zqbundle"), std::string::npos) << line;
    }
}

TEST_F(ConfigCommands, EveryFailureIsOneConfigCommandError) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string command;
        const char* expected;  // exact reply, or a prefix ending in "…"
    };
    const std::vector<Case> cases = {
        {"the daemon's own code, export while locked",
         [&] {
             set_data("encryption.state",
                      json::object{{"initialized", true}, {"sessionReady", false}});
             backend_->script_dialog(chose_path("/tmp/a.zqbundle"));
         },
         "export_config_package",
         R"({"kind":"daemon","status":423,"code":"LOCKED","message":"unlock before exporting"})"},
        {"a wrong password", [] {}, "preview_config_import",
         R"({"kind":"daemon","status":422,"code":"INVALID_PASSWORD_OR_CORRUPT",)"
         R"("message":"the password is wrong or the bundle is damaged"})"},
        {"a body that is no error record",
         [&] {
             ASSERT_TRUE(daemon_->script(json::object{{"path", "/config/import"},
                                                      {"status", 502},
                                                      {"body", "upstream <b>down</b>"},
                                                      {"contentType", "text/html"},
                                                      {"times", 1}}));
         },
         "import_config_package",
         R"({"kind":"daemon","status":502,"code":null,"message":"upstream <b>down</b>"})"},
        {"a reply missing a member",
         [&] {
             ASSERT_TRUE(daemon_->script(json::object{
                 {"path", "/config/import/preview"},
                 {"status", 200},
                 {"body", json::object{{"data", json::object{{"appVersion", "1.0.0"}}}, {"ts", 1}}},
                 {"times", 1}}));
         },
         "preview_config_import",
         R"({"kind":"internal","message":"failed to decode daemon response for /config/import/preview: …)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        json::object args;
        if (c.command != "export_config_package")
            args = open_args(c.what == std::string("a wrong password") ? "nope" : "bundle-pass",
                             "/b.zqbundle");
        auto reply = call(c.command, args);
        EXPECT_FALSE(reply.ok);
        std::string expected = c.expected;
        std::string got = json::serialize(reply.value);
        if (expected.ends_with("…"))
            EXPECT_TRUE(
                got.starts_with(expected.substr(0, expected.size() - std::string("…").size())))
                << got;
        else
            EXPECT_EQ(got, expected);
    }
}

TEST_F(ShellFilesTest, BundleCommandsWithoutConnectionInformationSendNothing) {
    for (const char* command : {"preview_config_import", "import_config_package"}) {
        auto reply = call(command, json::object{{"password", "p"}, {"sourcePath", "/b.zqbundle"}});
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(json::serialize(reply.value),
                  R"({"kind":"internal","message":"daemon connection info is not available"})");
    }
}

TEST_F(ConfigCommands, CancellingTheDialogsNeverReachesTheDaemon) {
    unlock_encryption();
    backend_->script_dialog(cancelled());
    auto picked = call("pick_config_bundle_path");
    EXPECT_TRUE(picked.ok);
    EXPECT_TRUE(picked.value.is_null());

    backend_->script_dialog(cancelled());
    auto exported = call("export_config_package");
    EXPECT_FALSE(exported.ok);
    EXPECT_EQ(json::serialize(exported.value), R"({"kind":"cancelled"})");
    EXPECT_TRUE(requests_to("/config/export").empty());

    auto dialogs = backend_->dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0],
              (zq_webview::DialogRequest{
                  DialogAction::OpenFile, {{"Morvessa config bundle", {"zqbundle"}}}, ""}));
}

TEST_F(ConfigCommands, TheDaemonsPathWinsAndChosenPathsBecomeText) {
    unlock_encryption();
    set_data("config.exportPath", "/srv/bundles/renamed.zqbundle");
    backend_->script_dialog(chose_path("/tmp/caf\xe9.zqbundle"));  // Latin-1, not UTF-8
    auto exported = call("export_config_package");
    ASSERT_TRUE(exported.ok) << exported.value;
    EXPECT_EQ(exported.value.at("path"), "/srv/bundles/renamed.zqbundle");
    auto sent = requests_to("/config/export");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0].at("body").as_string()).at("targetPath"),
              "/tmp/caf\xef\xbf\xbd.zqbundle");

    struct Case {
        DialogAnswer answer;
        bool ok;
        std::string expected;
    };
    const std::vector<Case> picks = {
        {chose_path("/home/u/x\xff.zqbundle"), true, "\"/home/u/x\xef\xbf\xbd.zqbundle\""},
        {chose_url("file:///home/u/a%20b%23c.zqbundle"), true, "\"/home/u/a b#c.zqbundle\""},
        {chose_url("file://localhost/home/u/l.zqbundle"), true, "\"/home/u/l.zqbundle\""},
        {chose_url("sftp://host/x.zqbundle"), false,
         R"({"kind":"internal","message":"selected path is not a local file: )"},
        {chose_url("file://other-host/x.zqbundle"), false,
         R"({"kind":"internal","message":"selected path is not a local file: )"},
    };
    for (const auto& p : picks) {
        backend_->script_dialog(p.answer);
        auto reply = call("pick_config_bundle_path");
        EXPECT_EQ(reply.ok, p.ok);
        auto got = json::serialize(reply.value);
        EXPECT_TRUE(got.starts_with(p.expected)) << got;
    }
}

TEST_F(ConfigCommands, CreationTimesKeepTheirSignAndFullRange) {
    for (std::int64_t t : {std::int64_t{-1}, std::int64_t{-62135596800000}, INT64_MAX}) {
        auto preview = daemon_->data("config.preview");
        ASSERT_TRUE(preview);
        preview->as_object()["createdAtUnixMs"] = t;
        set_data("config.preview", *preview);
        auto reply = call("preview_config_import", open_args("bundle-pass", "/b.zqbundle"));
        ASSERT_TRUE(reply.ok) << reply.value;
        EXPECT_NE(
            json::serialize(reply.value).find("\"createdAtUnixMs\":" + std::to_string(t) + ","),
            std::string::npos)
            << reply.value;
    }
}

TEST_F(ConfigCommands, TwoExportsAtOnceEachHaveTheirOwnDialog) {
    unlock_encryption();
    backend_->hold_dialogs(true);
    auto promise_a = std::make_shared<std::promise<Reply>>();
    auto promise_b = std::make_shared<std::promise<Reply>>();
    auto sink = [](std::shared_ptr<std::promise<Reply>> p) {
        return [p](bool ok, json::value v) { p->set_value(Reply{ok, std::move(v)}); };
    };
    backend_->page_invoke("main", "export_config_package", {}, sink(promise_a));
    backend_->page_invoke("main", "export_config_package", {}, sink(promise_b));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (backend_->waiting_dialogs() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(backend_->waiting_dialogs(), 2u);
    ASSERT_TRUE(backend_->answer_dialog(chose_path("/tmp/one.zqbundle")));
    ASSERT_TRUE(backend_->answer_dialog(cancelled()));
    auto a = promise_a->get_future();
    auto b = promise_b->get_future();
    ASSERT_EQ(a.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(b.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::vector<std::string> replies{json::serialize(a.get().value),
                                     json::serialize(b.get().value)};
    std::sort(replies.begin(), replies.end());
    EXPECT_EQ(replies, (std::vector<std::string>{R"({"kind":"cancelled"})",
                                                 R"({"path":"/tmp/one.zqbundle"})"}));
    EXPECT_EQ(requests_to("/config/export").size(), 1u);
}

}  // namespace
}  // namespace zq_shell::files_testing
