#include "update_scheduler/window.hpp"

#include <zq_observability/log.hpp>
#include <zq_webview/main_thread.hpp>

namespace zq_shell::update_scheduler {

namespace log = zq_observability::log;
constexpr std::string_view kTarget = "update_scheduler::window";

zq_webview::WindowDefinition updater_window_definition() {
    zq_webview::WindowDefinition d;
    d.label = kUpdaterWindowLabel;
    d.url = "updater.html";
    d.title = "Software Update";
    d.width = 520.0;
    d.height = 420.0;
    d.resizable = false;
    d.center = true;
    d.focus = true;
    d.visible = true;
    return d;
}

zq::Status<std::string> open_or_focus_updater_window_on_main(zq_webview::App& app) {
    if (auto existing = app.get_window(kUpdaterWindowLabel)) {
        log::debug(kTarget, "updater window already exists; focusing");
        existing->unminimize();
        existing->show();
        existing->set_focus();
        return zq::ok();
    }
    auto created = app.create_window(updater_window_definition());
    if (!created) {
        log::warn(kTarget, "failed to create updater window", {{"error", created.error()}});
        return zq::fail(created.error());
    }
    // The page takes the keyboard at once, not only the frame around it.
    created->set_focus();
    log::debug(kTarget, "updater window created", {{"dev", false}});
    return zq::ok();
}

boost::asio::awaitable<zq::Status<std::string>> open_or_focus_updater_window(zq_webview::App& app) {
    return zq_webview::run_on_main(app.backend(),
                                   [&app] { return open_or_focus_updater_window_on_main(app); });
}

}  // namespace zq_shell::update_scheduler
