#include "adapters/autostart.hpp"

#include <zq_observability/log.hpp>

namespace zq_shell::adapters::autostart {

namespace log = zq_observability::log;
constexpr std::string_view kTarget = "zq_shell::adapters::autostart";

zq::Status<std::string> apply_os_autostart(zq_platform::Autostart& port, bool enabled) {
    if (enabled) {
        auto written = port.enable();
        if (!written) return written;
        log::debug(kTarget, "OS autostart registration (re)written for current executable");
        return zq::ok();
    }
    auto present = port.is_enabled();
    if (!present) return zq::fail(std::move(present).error());
    if (!*present) return zq::ok();
    auto removed = port.disable();
    if (!removed) return removed;
    log::debug(kTarget, "OS autostart registration removed");
    return zq::ok();
}

zq::Status<std::string> apply_os_autostart(const zq_webview::App& app, bool enabled) {
    auto facility = app.state<AutostartFacility>();
    if (!facility || !facility->port)
        return zq::fail(std::string("the start-at-login facility is not installed"));
    return apply_os_autostart(*facility->port, enabled);
}

}  // namespace zq_shell::adapters::autostart
