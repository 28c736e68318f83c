#pragma once
// The dialog facility: the platform's open-file, save-file and folder dialogs. A dialog belongs to
// the toolkit's thread; callers on the Asio runtime await `show_dialog`, which hands the request
// to the main thread and resumes once the user has answered. Every dialog is its own: two shown at
// once are answered independently, and no nested loop runs while one is open.

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

namespace zq_webview {

class Backend;

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot: "zip"
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

enum class DialogAction { OpenFile, SaveFile, PickFolder };

// No title or parent window: the platform's defaults apply.
struct DialogRequest {
    DialogAction action = DialogAction::OpenFile;
    std::vector<FileFilter> filters;
    std::string default_name;  // SaveFile only; empty for none
    std::string start_folder;  // the folder shown first; empty for the platform's choice
    friend bool operator==(const DialogRequest&, const DialogRequest&) = default;
};

// What the user chose: a file-system path (its bytes as the system gives them, not necessarily
// UTF-8), or a URL for an item that has no local path.
struct DialogChoice {
    enum class Kind { Path, Url };
    Kind kind = Kind::Path;
    std::string value;
    friend bool operator==(const DialogChoice&, const DialogChoice&) = default;
};

// None: the user cancelled. An error: the dialog could not be shown.
using DialogAnswer = zq::Result<std::optional<DialogChoice>, std::string>;
using DialogCallback = std::function<void(DialogAnswer)>;

namespace detail {
// Posts the request to the main thread; `done` runs exactly once, with an exception when the
// backend threw instead of showing the dialog.
void show_dialog_on_main(Backend& backend, DialogRequest request,
                         std::function<void(std::exception_ptr, DialogAnswer)> done);
}  // namespace detail

// Shows the dialog on the main thread and completes with the answer on the awaiting coroutine's
// executor. A failure of the hand-off itself is thrown in the coroutine.
//
// A plain function returning the awaitable, not a coroutine: see run_on_main.
inline boost::asio::awaitable<DialogAnswer> show_dialog(Backend& backend, DialogRequest request) {
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                       void(std::exception_ptr, DialogAnswer)>(
        [&backend](auto handler, DialogRequest req) {
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            detail::show_dialog_on_main(
                backend, std::move(req), [shared](std::exception_ptr error, DialogAnswer answer) {
                    auto ex = boost::asio::get_associated_executor(*shared);
                    boost::asio::dispatch(ex,
                                          [shared, error, answer = std::move(answer)]() mutable {
                                              std::move (*shared)(error, std::move(answer));
                                          });
                });
        },
        boost::asio::use_awaitable, std::move(request));
}

}  // namespace zq_webview
