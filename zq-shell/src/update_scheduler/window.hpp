#pragma once
// The single updater window: opened when it does not exist, brought to the front when it does.

#include <boost/asio/awaitable.hpp>
#include <string>
#include <zq/result.hpp>
#include <zq_webview/app.hpp>

namespace zq_shell::update_scheduler {

inline constexpr const char* kUpdaterWindowLabel = "updater";

zq_webview::WindowDefinition updater_window_definition();

// Main thread. The error is the window framework's.
zq::Status<std::string> open_or_focus_updater_window_on_main(zq_webview::App& app);

// From the runtime: the window work is handed to the main thread.
boost::asio::awaitable<zq::Status<std::string>> open_or_focus_updater_window(zq_webview::App& app);

}  // namespace zq_shell::update_scheduler
