#pragma once
// A headless shell with the updater's states registered, the stand-in release server behind the
// updater facility, and the hooks recording what the updater reports.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <zq_testing/log_capture.hpp>
#include <zq_webview/context.hpp>

#include "commands/harness.hpp"
#include "release_server.hpp"
#include "runtime.hpp"
#include "updater/app_side.hpp"
#include "updater/hooks.hpp"

namespace zq_shell::updater::testing {

namespace json = boost::json;

inline std::shared_ptr<zq_webview::Context> context_with_version(std::string version) {
    auto context = std::make_shared<zq_webview::Context>();
    context->version = std::move(version);
    return context;
}

// The update events the hooks received, in the words the daemon receives them in.
struct CheckPerformed {
    InstallKind install_kind = InstallKind::Unknown;
    std::optional<std::string> failure_kind;
    std::string source;
    std::string outcome;
};
struct ActionInvoked {
    std::string outcome;
    std::string action;
    std::optional<std::string> error_kind;
};
using UpdateReport = std::variant<CheckPerformed, ActionInvoked, AnalyticsEvent>;

inline UpdateReport report_of(AnalyticsEvent event) {
    if (const auto* check = std::get_if<UpdateCheckPerformed>(&event)) {
        std::optional<std::string> failure;
        if (check->failure_kind) failure = std::string(wire_name(*check->failure_kind));
        return CheckPerformed{check->install_kind, failure, std::string(wire_name(check->source)),
                              std::string(wire_name(check->outcome))};
    }
    if (const auto* action = std::get_if<UpdateActionInvoked>(&event))
        return ActionInvoked{std::string(wire_name(action->outcome)),
                             std::string(wire_name(action->action)), action->error_kind};
    return event;
}

class UpdaterFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        app().set_context(context_with_version(version_));
        app().manage(pending_);
        app().manage(last_check_);
        app().manage(std::make_shared<ShellAppRuntime>(ShellAppRuntime::Core{}));
        facility_->config.pubkey = server_.public_key();
        facility_->config.ca_file = server_.ca_file();
        facility_->config.stall_timeout = std::chrono::seconds(2);
        facility_->primary_origin = server_.origin();
        facility_->fallback_origin = server_.origin();
        facility_->install_kind = [] { return InstallKind::AppImage; };
        app().manage(facility_);
        auto hooks = std::make_shared<UpdaterHooks>();
        hooks->capture = [this](AnalyticsEvent event) {
            std::lock_guard lock(mutex_);
            reports_.push_back(report_of(std::move(event)));
        };
        app().manage(hooks);
        auto main = app().create_window({.label = "main"});
        ASSERT_TRUE(main);
    }

    zq_webview::App& app() { return harness_.app(); }
    zq_webview::HeadlessBackend& backend() { return harness_.backend(); }

    // Calls a command and keeps running main-thread work until it answers.
    zq_shell::testing::Reply call(const std::string& command, json::object args = {},
                                  const std::string& label = "main") {
        auto future = harness_.call_async(label, command, std::move(args));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << command << " did not answer";
                return {};
            }
            backend().wait_and_drain(std::chrono::milliseconds(10));
        }
        backend().drain();
        return future.get();
    }

    // The events one window received, in order, by name.
    std::vector<json::value> events(const std::string& name, const std::string& window = "main") {
        backend().drain();
        std::vector<json::value> out;
        for (const auto& e : backend().events())
            if (e.event == name && e.window == window) out.push_back(json::parse(e.payload_json));
        return out;
    }

    std::vector<UpdateReport> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

    json::value publish(json::object release) { return server_.control("/release", release); }
    void script(json::object behaviour) { server_.control("/script", behaviour); }
    std::vector<std::string> asked() {
        std::vector<std::string> out;
        const auto requests = server_.control("/requests");
        for (const auto& p : requests.as_array()) out.emplace_back(p.as_string());
        return out;
    }

    // Finds a published release, leaving the pending update `Available`.
    void find(const std::string& version, const std::string& channel = "stable",
              json::object extra = {}) {
        extra["channel"] = channel;
        extra["version"] = version;
        publish(extra);
        auto reply = call("check_for_update", {{"channel", channel}});
        ASSERT_TRUE(reply.ok) << json::serialize(reply.value);
        ASSERT_TRUE(reply.value.is_object()) << json::serialize(reply.value);
    }

    std::string phase() {
        auto reply = call("get_download_progress");
        return reply.ok ? std::string(reply.value.at("phase").as_string()) : "";
    }

    std::string version_ = "1.0.0";
    zq_testing::LogCapture logs_;
    ReleaseServer server_;
    zq_shell::testing::CommandHarness harness_;
    std::shared_ptr<PendingUpdate> pending_ = std::make_shared<PendingUpdate>();
    std::shared_ptr<LastCheckAt> last_check_ = std::make_shared<LastCheckAt>();
    std::shared_ptr<UpdaterFacility> facility_ = std::make_shared<UpdaterFacility>();
    std::mutex mutex_;
    std::vector<UpdateReport> reports_;
};

}  // namespace zq_shell::updater::testing
