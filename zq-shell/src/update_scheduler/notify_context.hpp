#pragma once
// The notification gate's shared state, registered by the backend initialisation so that the
// commands and the tray find it. The skipped versions live here; the gate's last-notified and
// prompt-throttle stores join them.

#include <boost/json/object.hpp>
#include <memory>

#include "update_scheduler/skipped_version.hpp"

namespace zq_webview {
class App;
}

namespace zq_shell::update_scheduler {

struct NotifyContext {
    zq_webview::App* app = nullptr;
    std::shared_ptr<SkippedVersionStore> skipped_version = std::make_shared<SkippedVersionStore>();
    // As loaded at start, until the gate's own stores take them over.
    boost::json::object last_notified;
    boost::json::object prompt_throttle;
};

}  // namespace zq_shell::update_scheduler
