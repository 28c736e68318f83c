#pragma once
// A running stand-in daemon, a daemon client connected to it, a runtime thread to drive the
// commands on, a recording event emitter and a capture of every log line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <zq_observability/pipeline.hpp>
#include <zq_testing/log_capture.hpp>

#include "commands/content_lock.hpp"

namespace zq_shell::commands::content_lock::testing {

namespace asio = boost::asio;
namespace json = boost::json;

using zq_testing::LogCapture;

class RecordingEmitter {
  public:
    EventEmitter emitter() {
        return
            [this](std::string_view event, const json::value& payload) -> zq::Status<std::string> {
                std::lock_guard lock(mutex_);
                events_.push_back(std::string(event) + " " + json::serialize(payload));
                if (failure_) return zq::fail(*failure_);
                return zq::ok();
            };
    }
    void fail_with(std::string text) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(text);
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::optional<std::string> failure_;
};

class ContentLockDaemonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logs_.installed());
        auto started = fake_daemon::testing::FakeDaemonProcess::start();
        ASSERT_TRUE(started) << started.error();
        daemon_ = std::move(*started);

        connection_ = zq_daemon_client::DaemonConnectionState::create();
        connection_->set(connection_info());
        auto client = DaemonQueryClient::create(connection_);
        ASSERT_TRUE(client) << client.error();
        client_.emplace(std::move(*client));

        runner_ = std::thread([this] { io_.run(); });
    }

    void TearDown() override {
        work_.reset();
        io_.stop();
        if (runner_.joinable()) runner_.join();
    }

    zq_daemon_client::DaemonConnectionInfo connection_info() const {
        return {daemon_->base_url(), daemon_->ws_url(), daemon_->token(),
                static_cast<std::uint32_t>(::getpid())};
    }

    // Starts a body on the runtime thread; the caller awaits the future.
    template <class T>
    std::future<T> start(asio::awaitable<T> body) {
        return asio::co_spawn(io_, std::move(body), asio::use_future);
    }
    template <class T>
    T finish(std::future<T> future) {
        if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the command did not finish";
            std::abort();
        }
        return future.get();
    }
    template <class T>
    T run(asio::awaitable<T> body) {
        return finish(start(std::move(body)));
    }

    // ---- commands, with the fixture's states
    zq::Result<bool, CommandError> query(
        const SettingsClientFactory& factory = build_settings_client) {
        return run(query_content_unlocked(lock_, *client_, connection_, span_, factory));
    }
    zq::Status<ContentUnlockError> unlock(const std::string& passphrase) {
        return run(
            unlock_content_with_passphrase(lock_, *client_, passphrase, emitter_.emitter(), span_));
    }
    zq::Result<bool, CommandError> unlock_from_keyring() {
        return run(unlock_content_with_keyring(lock_, *client_, emitter_.emitter(), span_));
    }

    // ---- stand-in daemon data
    void set_data(const std::string& key, const json::value& value) {
        auto done = daemon_->set_data(key, value);
        ASSERT_TRUE(done) << done.error();
    }
    void set_encryption(bool initialized, bool session_ready) {
        set_data("encryption.state",
                 json::object{{"initialized", initialized}, {"sessionReady", session_ready}});
    }
    void set_background_ready(bool ready) {
        auto recovery = daemon_->data("encryption.recovery");
        ASSERT_TRUE(recovery) << recovery.error();
        recovery->as_object()["backgroundReady"] = ready;
        set_data("encryption.recovery", *recovery);
    }
    void set_auto_unlock(bool enabled) {
        auto settings = daemon_->data("settings");
        ASSERT_TRUE(settings) << settings.error();
        settings->as_object()["security"].as_object()["autoUnlockEnabled"] = enabled;
        set_data("settings", *settings);
    }
    void script(const json::object& script) {
        auto done = daemon_->script(script);
        ASSERT_TRUE(done) << done.error();
    }
    // Requests the daemon received for `method` `path` (control routes are never recorded).
    std::size_t requests_to(std::string_view method, std::string_view path) {
        auto requests = daemon_->requests();
        EXPECT_TRUE(requests) << requests.error();
        if (!requests) return 0;
        std::size_t n = 0;
        for (const auto& r : *requests) {
            const auto& o = r.as_object();
            if (o.at("method").as_string() == method && o.at("path").as_string() == path) ++n;
        }
        return n;
    }
    std::size_t all_requests() {
        auto requests = daemon_->requests();
        EXPECT_TRUE(requests) << requests.error();
        return requests ? requests->size() : 0;
    }
    // Waits until the daemon has received a request, polling its record with a deadline.
    bool await_request(std::string_view method, std::string_view path) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (requests_to(method, path) > 0) return true;
            std::this_thread::yield();
        }
        return false;
    }

    LogCapture logs_;
    std::unique_ptr<fake_daemon::testing::FakeDaemonProcess> daemon_;
    zq_daemon_client::SharedConnectionState connection_;
    std::optional<DaemonQueryClient> client_;
    ContentLockState lock_;
    RecordingEmitter emitter_;
    zq_observability::Span span_ = zq_observability::log::span("content_lock.test");

    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{
        asio::make_work_guard(io_)};
    std::thread runner_;
};

}  // namespace zq_shell::commands::content_lock::testing
