#include "zq_webview/dialog.hpp"

#include <atomic>

#include "zq_webview/backend.hpp"

namespace zq_webview::detail {

void show_dialog_on_main(Backend& backend, DialogRequest request,
                         std::function<void(std::exception_ptr, DialogAnswer)> done) {
    backend.post_to_main([&backend, request = std::move(request),
                          done = std::move(done)]() mutable {
        // A backend that answered and then threw must not resume the caller twice.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        auto once = [answered, done](std::exception_ptr error, DialogAnswer answer) {
            if (!answered->exchange(true)) done(error, std::move(answer));
        };
        try {
            backend.show_dialog(std::move(request),
                                [once](DialogAnswer answer) { once(nullptr, std::move(answer)); });
        } catch (...) {
            once(std::current_exception(), DialogAnswer{});
        }
    });
}

}  // namespace zq_webview::detail
