// The settings pages' folder picker, on the framework's dialog facility: the dialog lives on the
// toolkit's thread while the command waits for its answer.

#include <glib.h>

#include <zq_webview/backend.hpp>
#include <zq_webview/dialog.hpp>

#include "zq_shell/quick_panel/command_bodies.hpp"

namespace zq_shell::quick_panel {
namespace {

namespace error = commands::error;

CommandOutcome internal(std::string message) {
    return CommandOutcome::failure(
        error::command_error_to_json(error::internal_command_error(std::move(message))));
}

}  // namespace

Body pick_directory_body(CommandCall& call) {
    zq_webview::DialogRequest request;
    request.action = zq_webview::DialogAction::PickFolder;
    zq_webview::DialogAnswer answer;
    std::string failure;
    try {
        answer = co_await zq_webview::show_dialog(call.app().backend(), std::move(request));
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (!failure.empty()) co_return internal("folder dialog task failed to join: " + failure);
    if (!answer) co_return internal(answer.error());
    if (!answer->has_value()) co_return CommandOutcome::success(nullptr);

    const auto& chosen = **answer;
    if (chosen.kind == zq_webview::DialogChoice::Kind::Url)
        co_return internal("selected path is not a local directory: " + chosen.value);
    // The pages keep the folder as text; a path they could not give back unchanged is refused.
    if (!g_utf8_validate(chosen.value.data(), static_cast<gssize>(chosen.value.size()), nullptr)) {
        gchar* shown =
            g_utf8_make_valid(chosen.value.data(), static_cast<gssize>(chosen.value.size()));
        std::string text = std::string("selected directory path is not valid UTF-8: ") + shown;
        g_free(shown);
        co_return internal(std::move(text));
    }
    co_return CommandOutcome::success(boost::json::value(chosen.value));
}

}  // namespace zq_shell::quick_panel
