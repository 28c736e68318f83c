#pragma once
// The tray's "check for updates": one check of the current channel, and a newly found version
// handed to the notification gate as a check the user asked for.

#include <boost/asio/awaitable.hpp>
#include <zq_webview/app.hpp>

namespace zq_shell::updater {

// Spawned by the tray's menu handler, which does not wait; several may run at once.
boost::asio::awaitable<void> run_tray_update_check(zq_webview::App& app);

}  // namespace zq_shell::updater
