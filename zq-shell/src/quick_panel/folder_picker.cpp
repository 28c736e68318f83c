// The settings pages' folder picker, on the framework's dialog facility: the dialog lives on the
// toolkit's thread while the command waits for its answer.

#include "quick_panel/folder_picker.hpp"

#include <glib.h>

#include <zq_webview/backend.hpp>
#include <zq_webview/dialog.hpp>
#include <zq_webview/glib_ptr.hpp>

namespace zq_shell::quick_panel {

boost::asio::awaitable<zq::Result<std::optional<std::string>, std::string>> pick_folder(
    zq_webview::App& app) {
    using R = zq::Result<std::optional<std::string>, std::string>;
    zq_webview::DialogRequest request;
    request.action = zq_webview::DialogAction::PickFolder;
    zq_webview::DialogAnswer answer;
    std::string failure;
    try {
        answer = co_await zq_webview::show_dialog(app.backend(), std::move(request));
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (!failure.empty()) co_return R(zq::fail("folder dialog task failed to join: " + failure));
    if (!answer) co_return R(zq::fail(answer.error()));
    if (!answer->has_value()) co_return R(std::optional<std::string>());

    const auto& chosen = **answer;
    if (chosen.kind == zq_webview::DialogChoice::Kind::Url)
        co_return R(zq::fail("selected path is not a local directory: " + chosen.value));
    // The pages keep the folder as text; a path they could not give back unchanged is refused.
    if (!g_utf8_validate(chosen.value.data(), static_cast<gssize>(chosen.value.size()), nullptr)) {
        zq_webview::GCharPtr shown(
            g_utf8_make_valid(chosen.value.data(), static_cast<gssize>(chosen.value.size())));
        co_return R(
            zq::fail(std::string("selected directory path is not valid UTF-8: ") + shown.get()));
    }
    co_return R(std::optional<std::string>(chosen.value));
}

}  // namespace zq_shell::quick_panel
