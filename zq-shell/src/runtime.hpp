#pragma once
// The shell's shared runtime object: an immutable core made by the run function, plus the slot for
// the application handle that the set-up step fills once the application exists.

#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>

namespace zq_webview {
class App;
}

namespace zq_shell {

namespace updater {
class AnalyticsSink;
}

class ShellAppRuntime {
  public:
    struct Core {
        std::string device_id;
        std::filesystem::path settings_path;  // settings.json in the data folder
        std::filesystem::path log_dir;
        std::filesystem::path app_data_root;
        // ---- added by the run function's owner: the shared TaskRegistry belongs here.
        // Forwards update events to the daemon; shared with the notification gate.
        std::shared_ptr<updater::AnalyticsSink> analytics;
    };

    explicit ShellAppRuntime(Core core) : core_(std::move(core)) {}

    const std::string& device_id() const { return core_.device_id; }
    const std::filesystem::path& settings_path() const { return core_.settings_path; }
    const std::filesystem::path& log_dir() const { return core_.log_dir; }
    const std::filesystem::path& app_data_root() const { return core_.app_data_root; }
    // Null only in tests that need no analytics.
    const std::shared_ptr<updater::AnalyticsSink>& analytics_sink() const {
        return core_.analytics;
    }

    // Null until the set-up step has stored the handle.
    zq_webview::App* app_handle() const {
        std::shared_lock lock(app_mutex_);
        return app_;
    }
    void set_app_handle(zq_webview::App* app) {
        std::unique_lock lock(app_mutex_);
        app_ = app;
    }

  private:
    const Core core_;
    mutable std::shared_mutex app_mutex_;
    zq_webview::App* app_ = nullptr;
};

}  // namespace zq_shell
