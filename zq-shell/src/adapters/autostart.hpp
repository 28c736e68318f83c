#pragma once
// The one piece of code that touches the start-at-login registration.

#include <memory>
#include <string>
#include <zq/result.hpp>
#include <zq_platform/autostart.hpp>
#include <zq_webview/app.hpp>

namespace zq_shell::adapters::autostart {

// The facility as the run function installs it (shared state of the application).
struct AutostartFacility {
    std::shared_ptr<zq_platform::Autostart> port;
};

// Makes the registration follow `enabled`: enabling always writes it anew (a moved or updated
// executable is registered again); disabling removes it only when there is one.
zq::Status<std::string> apply_os_autostart(zq_platform::Autostart& port, bool enabled);
zq::Status<std::string> apply_os_autostart(const zq_webview::App& app, bool enabled);

}  // namespace zq_shell::adapters::autostart
