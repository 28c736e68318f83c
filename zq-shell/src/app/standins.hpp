#pragma once
// Start-up steps whose subsystems are not in this build yet. Each keeps its place in the set-up
// order and does the least that keeps the shell's behaviour and log true; the subsystem that owns
// it replaces the body.

#include <map>
#include <string>
#include <zq/result.hpp>
#include <zq_desktop/shell_settings/shell_settings.hpp>
#include <zq_webview/app.hpp>

#include "app/shell.hpp"

namespace zq_shell::app::standins {

zq::Status<std::string> apply_os_autostart(zq_webview::App& app, bool enabled);

}  // namespace zq_shell::app::standins
