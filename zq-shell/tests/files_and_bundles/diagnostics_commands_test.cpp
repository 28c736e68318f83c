// export_startup_logs: the start-up status it can or cannot include, the user's save dialog, and
// what the archive holds, read back with libzip.

#include <zip.h>

#include <boost/asio/ip/tcp.hpp>
#include <cstdlib>
#include <ctime>
#include <zq_desktop/daemon_probe/probe_client.hpp>

#include "commands/diagnostics.hpp"
#include "fixture.hpp"
#include "lifecycle_harness.hpp"

namespace zq_shell::files_testing {
namespace {

std::map<std::string, std::string> read_archive(const fs::path& file) {
    std::map<std::string, std::string> out;
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    EXPECT_NE(za, nullptr) << "no archive at " << file;
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        std::string content;
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        char buffer[8192];
        zip_int64_t n;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            content.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(f);
        out[zip_get_name(za, static_cast<zip_uint64_t>(i), 0)] = std::move(content);
    }
    zip_close(za);
    return out;
}

json::value manifest_of(const fs::path& file) {
    auto entries = read_archive(file);
    auto it = entries.find("manifest.json");
    if (it == entries.end()) {
        ADD_FAILURE() << "no manifest.json";
        return nullptr;
    }
    return json::parse(it->second);
}

class DiagnosticsCommands : public ShellFilesTest {
  protected:
    void SetUp() override {
        ShellFilesTest::SetUp();
        // The start-up record is looked up in this home, never the machine's own.
        home_env_ =
            std::make_unique<lifecycle_test::ScopedEnvironment>(std::map<std::string, std::string>{
                {"HOME", (temp_ / "home").string()},
                {"XDG_DATA_HOME", (temp_ / "home" / "share").string()}});
    }
    void TearDown() override {
        ShellFilesTest::TearDown();
        daemon_env_.reset();
        home_env_.reset();
    }
    void with_daemon() {
        connect_daemon();
        daemon_env_ = std::make_unique<lifecycle_test::ScopedEnvironment>(daemon_->environment());
    }
    fs::path startup_record() const { return daemon_->data_dir() / "daemon-startup.conn"; }
    void some_logs() { write_file(log_dir() / "morvessa-gui.json.2025-01-01", "{\"line\":1}\n"); }

    Reply export_to(const fs::path& destination) {
        backend_->script_dialog(chose_path(destination.string()));
        return call("export_startup_logs");
    }
    std::size_t status_warnings(std::string_view kind = "") const {
        return logged({"startup status could not be included in diagnostics", kind});
    }

    std::unique_ptr<lifecycle_test::ScopedEnvironment> home_env_;
    std::unique_ptr<lifecycle_test::ScopedEnvironment> daemon_env_;
};

TEST_F(DiagnosticsCommands, WithoutAStartupRecordTheManifestHasNoStatusAndNothingIsLogged) {
    some_logs();
    const auto destination = temp_ / "out" / "logs.zip";
    fs::create_directories(destination.parent_path());
    auto reply = export_to(destination);
    ASSERT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(reply.value, json::value(destination.string()));
    auto manifest = manifest_of(destination);
    EXPECT_TRUE(manifest.at("startupStatus").is_null());
    EXPECT_EQ(manifest.at("mode"), "offline");
    EXPECT_TRUE(manifest.at("since").is_null());
    EXPECT_TRUE(manifest.at("enginePreparation").is_null());
    EXPECT_EQ(manifest.at("collection").at("includedFiles"),
              json::parse(R"(["morvessa-gui.json.2025-01-01"])"));
    EXPECT_EQ(status_warnings(), 0u);
    EXPECT_EQ(logged({"startup logs exported"}), 1u);

    auto dialogs = backend_->dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].action, zq_webview::DialogAction::SaveFile);
    EXPECT_EQ(dialogs[0].filters, (std::vector<zq_webview::FileFilter>{{"ZIP archive", {"zip"}}}));
    EXPECT_TRUE(
        std::regex_match(dialogs[0].default_name, std::regex(R"(morvessa-logs-\d{8}-\d{6}\.zip)")))
        << dialogs[0].default_name;
}

TEST_F(DiagnosticsCommands, TheStandInsStatusLandsInTheManifest) {
    with_daemon();
    some_logs();
    const auto destination = temp_ / "with-status.zip";
    auto reply = export_to(destination);
    ASSERT_TRUE(reply.ok) << reply.value;
    auto status = manifest_of(destination).at("startupStatus");
    ASSERT_TRUE(status.is_object()) << status;
    EXPECT_TRUE(status.as_object().contains("package_version"));
    EXPECT_TRUE(status.at("progress").as_object().contains("state"));
    EXPECT_EQ(status_warnings(), 0u);
}

TEST_F(DiagnosticsCommands, AStatusThatCannotBeHadNeverStopsTheExport) {
    with_daemon();
    some_logs();
    // A port nobody listens on: bound, then released.
    auto refusing_port = [] {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        return a.local_endpoint().port();
    }();
    // A daemon that takes the connection and never answers: the kernel accepts it into the
    // backlog of a listener that never reads.
    boost::asio::io_context silent_io;
    boost::asio::ip::tcp::acceptor silent(silent_io,
                                          {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto pid = std::to_string(daemon_->pid());
    struct Case {
        const char* what;
        std::string record;
        std::size_t warnings;
    } cases[] = {
        {"a port that refuses",
         lifecycle_test::conn_json(static_cast<std::uint32_t>(daemon_->pid()), "127.0.0.1",
                                   refusing_port),
         0},
        {"a corrupt record", R"({"format":1,"host":)", 1},
        {"an address away from this machine",
         lifecycle_test::conn_json(static_cast<std::uint32_t>(daemon_->pid()), "10.0.0.5",
                                   daemon_->port()),
         1},
        {"a daemon that never answers",
         lifecycle_test::conn_json(static_cast<std::uint32_t>(daemon_->pid()), "127.0.0.1",
                                   silent.local_endpoint().port()),
         1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logs_->lines();  // nothing to reset: count the warnings cumulatively
        const auto before = status_warnings("startup_status_unavailable");
        write_file(startup_record(), c.record);
        const auto destination = temp_ / ("case-" + std::to_string(++n) + ".zip");
        auto reply = export_to(destination);
        ASSERT_TRUE(reply.ok) << reply.value;
        EXPECT_TRUE(manifest_of(destination).at("startupStatus").is_null());
        EXPECT_EQ(status_warnings("startup_status_unavailable") - before, c.warnings);
    }
    EXPECT_EQ(logged({"startup_status_unavailable", "retryable"}), 3u);
}

TEST_F(DiagnosticsCommands, AProbeClientThatCannotBeBuiltOnlyCostsTheStatus) {
    some_logs();
    zq_desktop::daemon_probe::set_probe_client_factory(
        []() -> zq::Result<std::shared_ptr<zq_desktop::daemon_probe::ProbeHttpClient>,
                           zq_desktop::daemon_probe::ChainedError> {
            return zq::fail(zq_desktop::daemon_probe::ChainedError("no TLS backend"));
        });
    const auto destination = temp_ / "no-client.zip";
    auto reply = export_to(destination);
    zq_desktop::daemon_probe::set_probe_client_factory({});
    ASSERT_TRUE(reply.ok) << reply.value;
    EXPECT_TRUE(manifest_of(destination).at("startupStatus").is_null());
    EXPECT_EQ(status_warnings("startup_status_client_failed"), 1u);
}

TEST_F(DiagnosticsCommands, CancellingWritesNothing) {
    some_logs();
    backend_->script_dialog(cancelled());
    auto reply = call("export_startup_logs");
    EXPECT_TRUE(reply.ok);
    EXPECT_TRUE(reply.value.is_null());
    EXPECT_EQ(logged({"startup log export cancelled"}), 1u);
    for (const auto& e : fs::recursive_directory_iterator(temp_.path()))
        EXPECT_NE(e.path().extension(), ".zip") << e.path();
}

TEST_F(DiagnosticsCommands, FailuresAreOneInternalErrorAndOneFixedErrorLine) {
    struct Case {
        const char* what;
        bool logs;
        DialogAnswer answer;
        std::string message;  // a prefix for the texts of the system
    } cases[] = {
        {"an empty log folder", false, chose_path((temp_ / "a.zip").string()),
         "No application logs are available to export"},
        {"a location that is no local file", true, chose_url("smb://server/share/a.zip"),
         "The URI"},
        {"a destination that names no folder", true, chose_path("/"),
         "missing destination directory"},
    };
    std::size_t n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.logs) some_logs();
        backend_->script_dialog(c.answer);
        auto reply = call("export_startup_logs");
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.value.at("code"), "InternalError");
        EXPECT_TRUE(std::string(reply.value.at("message").as_string()).starts_with(c.message))
            << reply.value;
        EXPECT_EQ(logged({"startup log export failed", "startup_log_export_failed",
                          "Could not create startup log archive"}),
                  ++n);
    }
    EXPECT_FALSE(fs::exists(temp_ / "a.zip"));
}

TEST(DiagnosticsArchiveName, TheDefaultNameIsInUtcWhateverTheLocalZone) {
    const char* old = std::getenv("TZ");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", "XXX-1", 1);  // one hour ahead of UTC
    tzset();
    using namespace std::chrono;
    // 23:30 local is 22:30 UTC of the same day.
    auto at = sys_days{year{2025} / 3 / 1} + hours{22} + minutes{30};
    EXPECT_EQ(commands::diagnostics::default_archive_name(at), "morvessa-logs-20250301-223000.zip");
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

class DiagnosticsWithShellLog : public DiagnosticsCommands {
  protected:
    bool log_to_file() const override { return true; }
};

TEST_F(DiagnosticsWithShellLog, TheArchiveHoldsNoSecretOfTheSameRun) {
    with_daemon();
    set_data("encryption.state", json::object{{"initialized", true}, {"sessionReady", false}});
    set_data("encryption.passphrase", "correct horse battery staple");
    auto unlocked = call(
        "unlock_content",
        json::object{{"request", json::object{{"passphrase", "correct horse battery staple"}}}});
    ASSERT_TRUE(unlocked.ok) << unlocked.value;
    auto preview = call("preview_config_import",
                        json::object{{"password", "bundle-pass"}, {"sourcePath", "/b.zqbundle"}});
    ASSERT_TRUE(preview.ok) << preview.value;

    std::vector<std::string> secrets{"correct horse battery staple", "bundle-pass",
                                     daemon_->token()};
    auto all = daemon_->requests();
    ASSERT_TRUE(all);
    for (const auto& r : *all)
        for (const auto& h : r.as_object().at("headers").as_object()) {
            std::string value = h.value().is_string() ? std::string(h.value().as_string()) : "";
            if (value.starts_with("Session ")) secrets.push_back(value.substr(8));
        }
    ASSERT_GT(secrets.size(), 3u) << "no session token seen";

    logs_->flush_file();
    const auto destination = temp_ / "secrets.zip";
    auto reply = export_to(destination);
    ASSERT_TRUE(reply.ok) << reply.value;
    auto entries = read_archive(destination);
    ASSERT_EQ(entries.size(), 2u);
    std::string all_text;
    for (const auto& [name, content] : entries) all_text += content;
    // The run's own log is in there, so its absence of secrets means something.
    EXPECT_NE(all_text.find("command.content_lock.unlock"), std::string::npos);
    for (const auto& secret : secrets)
        EXPECT_EQ(all_text.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace zq_shell::files_testing
