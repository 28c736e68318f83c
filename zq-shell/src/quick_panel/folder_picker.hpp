#pragma once
// The settings pages' folder picker: the system's folder dialog on the toolkit's thread, while the
// caller waits.

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <zq/result.hpp>
#include <zq_webview/app.hpp>

namespace zq_shell::quick_panel {

// The folder picked (an absolute, valid UTF-8 path), none when the user cancelled, or why no
// folder could be picked.
boost::asio::awaitable<zq::Result<std::optional<std::string>, std::string>> pick_folder(
    zq_webview::App& app);

}  // namespace zq_shell::quick_panel
