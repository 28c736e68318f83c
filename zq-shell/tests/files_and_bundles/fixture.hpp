#pragma once
// A headless application as the shell sets it up for the bundle, folder and log-export commands:
// the dispatcher on a real pool, its loop on a thread of its own (dialogs are shown there), the
// runtime object over temporary folders, and optionally the stand-in daemon connected.

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/thread_pool.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <thread>
#include <zq_daemon_client/http/query.hpp>
#include <zq_observability/pipeline.hpp>
#include <zq_webview/app.hpp>
#include <zq_webview/headless.hpp>

#include "app/async_runtime.hpp"
#include "commands/registry.hpp"
#include "content_lock/state.hpp"
#include "runtime.hpp"

namespace zq_shell::files_testing {

namespace fs = std::filesystem;
namespace json = boost::json;
using zq_webview::DialogAnswer;
using zq_webview::DialogChoice;

struct Reply {
    bool ok = false;
    json::value value;
};

inline DialogAnswer chose_path(std::string path) {
    return std::optional(DialogChoice{DialogChoice::Kind::Path, std::move(path)});
}
inline DialogAnswer chose_url(std::string url) {
    return std::optional(DialogChoice{DialogChoice::Kind::Url, std::move(url)});
}
inline DialogAnswer cancelled() {
    return std::optional<DialogChoice>{};
}

class TempTree {
  public:
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "zq-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~TempTree() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& path() const { return root_; }
    fs::path operator/(std::string_view name) const { return root_ / name; }

  private:
    fs::path root_;
};

// Every log line as the console shows it (colours removed) and, when asked, the shell's JSON log
// file in a folder, as the real shell writes it.
class LogCapture {
  public:
    explicit LogCapture(std::optional<fs::path> file_dir) {
        zq_observability::PipelineConfig config;
        config.console_filter = *zq_observability::Filter::parse("trace");
        config.file_filter = zq_observability::silent_filter();
        config.console = [this](std::string_view line) {
            static const std::regex ansi("\x1b\\[[0-9;]*m");
            std::lock_guard lock(mutex_);
            lines_.push_back(std::regex_replace(std::string(line), ansi, ""));
        };
        if (file_dir) {
            fs::create_directories(*file_dir);
            auto rolling = zq_observability::RollingFileWriter::create(
                *file_dir, "morvessa-gui.json", 7, [] { return std::chrono::system_clock::now(); });
            if (rolling) {
                file_ = std::make_shared<zq_observability::NonBlockingWriter>(std::move(*rolling));
                config.file = file_;
                config.file_filter = *zq_observability::Filter::parse("trace");
            }
        }
        pipeline_ = std::make_shared<const zq_observability::Pipeline>(std::move(config));
        installed_ = static_cast<bool>(zq_observability::install_default(pipeline_));
    }
    ~LogCapture() {
        zq_observability::uninstall_default(pipeline_.get());
        flush_file();
    }
    bool installed() const { return installed_; }
    // Writes out what the file writer holds; later lines go to the console only.
    void flush_file() {
        if (file_) file_->shutdown();
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> matching(std::initializer_list<std::string_view> texts) const {
        std::vector<std::string> out;
        for (const auto& line : lines()) {
            bool all = true;
            for (auto t : texts) all = all && line.find(t) != std::string::npos;
            if (all) out.push_back(line);
        }
        return out;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::shared_ptr<zq_observability::NonBlockingWriter> file_;
    std::shared_ptr<const zq_observability::Pipeline> pipeline_;
    bool installed_ = false;
};

class ShellFilesTest : public ::testing::Test {
  protected:
    // Whether the shell's JSON log goes into the log folder, as in the real shell.
    virtual bool log_to_file() const { return false; }

    void SetUp() override {
        logs_ =
            std::make_unique<LogCapture>(log_to_file() ? std::optional(log_dir()) : std::nullopt);
        ASSERT_TRUE(logs_->installed());
        backend_ = zq_webview::make_headless_backend();
        app_ = std::make_unique<zq_webview::App>(backend_);
        zq_webview::Handlers handlers;
        handlers.command = command_registry::make_command_handler(pool_.get_executor());
        app_->set_handlers(std::move(handlers));

        ShellAppRuntime::Core core;
        core.device_id = "device-1";
        core.app_data_root = data_root();
        core.log_dir = log_dir();
        core.settings_path = data_root() / "settings.json";
        app_->manage(std::make_shared<ShellAppRuntime>(std::move(core)));
        app_->manage(connection_);
        app_->manage(std::make_shared<app::AsyncRuntime>(1, 1));
        app_->manage(std::make_shared<commands::content_lock::ContentLockState>());
        loop_ = std::thread([this] { app_->run([](zq_webview::App&) {}); });
    }

    void TearDown() override {
        backend_->post_to_main([this] { app_->request_exit(0); });
        loop_.join();
        pool_.join();
    }

    fs::path data_root() const { return temp_ / "data"; }
    fs::path log_dir() const { return temp_ / "data" / "logs"; }

    // Starts the stand-in daemon and points the shared connection at it.
    void connect_daemon(fake_daemon::testing::FakeDaemonOptions options = {}) {
        auto started = fake_daemon::testing::FakeDaemonProcess::start(std::move(options));
        ASSERT_TRUE(started) << started.error();
        daemon_ = std::move(*started);
        connection_->set({daemon_->base_url(), daemon_->ws_url(), daemon_->token(),
                          static_cast<std::uint32_t>(::getpid())});
        auto client = zq_daemon_client::DaemonQueryClient::create(connection_);
        ASSERT_TRUE(client) << client.error();
        app_->manage(std::make_shared<zq_daemon_client::DaemonQueryClient>(std::move(*client)));
    }

    Reply call(const std::string& command, json::object args = {}) {
        auto promise = std::make_shared<std::promise<Reply>>();
        auto future = promise->get_future();
        backend_->page_invoke("main", command, std::move(args), [promise](bool ok, json::value v) {
            promise->set_value(Reply{ok, std::move(v)});
        });
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << command << " did not answer";
            return {};
        }
        return future.get();
    }

    // Requests the daemon received on `path`, in order.
    std::vector<json::object> requests_to(std::string_view path) {
        std::vector<json::object> out;
        auto all = daemon_->requests();
        EXPECT_TRUE(all) << all.error();
        if (!all) return out;
        for (const auto& r : *all)
            if (r.as_object().at("path").as_string() == path) out.push_back(r.as_object());
        return out;
    }

    void set_data(const std::string& key, const json::value& value) {
        auto done = daemon_->set_data(key, value);
        ASSERT_TRUE(done) << done.error();
    }

    // Every captured log line holding all of the texts.
    std::size_t logged(std::initializer_list<std::string_view> texts) const {
        return logs_->matching(texts).size();
    }

    static void write_file(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    TempTree temp_;
    std::unique_ptr<LogCapture> logs_;
    boost::asio::thread_pool pool_{2};
    std::shared_ptr<zq_webview::HeadlessBackend> backend_;
    std::unique_ptr<zq_webview::App> app_;
    zq_daemon_client::SharedConnectionState connection_ =
        zq_daemon_client::DaemonConnectionState::create();
    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon_;
    std::thread loop_;
};

}  // namespace zq_shell::files_testing
