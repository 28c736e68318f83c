#include "lifecycle/shell_link.hpp"

#include <zq_webview/app.hpp>
#include <zq_webview/main_thread.hpp>

namespace zq_shell::lifecycle {

zq::Status<std::string> WebviewLifecycleShell::emit_to_all(const std::string& event,
                                                           const boost::json::value& payload) {
    try {
        app_.emit(event, payload);
    } catch (const std::exception& e) {
        return zq::fail(std::string(e.what()));
    }
    return zq::ok();
}

boost::asio::awaitable<zq::Status<std::string>> WebviewLifecycleShell::restart_application() {
    co_return co_await zq_webview::run_on_main(app_.backend(),
                                               [this] { return app_.restart_now(); });
}

std::shared_ptr<LifecycleShell> lifecycle_shell_for(zq_webview::App& app) {
    if (auto shell = app.state<LifecycleShell>()) return shell;
    app.manage<LifecycleShell>(std::make_shared<WebviewLifecycleShell>(app));
    return app.state<LifecycleShell>();
}

}  // namespace zq_shell::lifecycle
