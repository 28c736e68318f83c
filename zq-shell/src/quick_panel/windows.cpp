// Giving the focus back to the previous application and sending it keys, on the main thread,
// and the blocking hand-over to that thread that the commands wait on.

#include <atomic>
#include <chrono>
#include <future>
#include <zq_desktop/quick_panel/keystrokes.hpp>
#include <zq_webview/backend.hpp>

#include "quick_panel/internal.hpp"

namespace zq_shell::quick_panel {
namespace {

namespace qp = zq_desktop::quick_panel;
using detail::services_of;

const std::string kLabel(qp::kQuickPanelWindowLabel);

// How long a blocked caller waits for the main thread before it counts the work as dropped (the
// loop has ended): far above the longest main-thread operation (a paste, about 200 ms).
constexpr std::chrono::seconds kMainThreadAnswerLimit{10};

void hide_quick_panel_window(zq_webview::App& app) {
    if (auto window = app.get_window(kLabel)) window->hide();
}

qp::KeystrokeEnvironment keystroke_environment(zq_webview::App& app, QuickPanelServices& services) {
    return qp::KeystrokeEnvironment{*services.platform.focus,
                                    *services.platform.keys,
                                    *services.platform.selections,
                                    services.tracker,
                                    [&app] { hide_quick_panel_window(app); },
                                    [&app] { show_quick_panel(app); },
                                    services.platform.sleep,
                                    services.platform.now};
}

}  // namespace

zq::Status<std::string> send_paste_keystrokes(zq_webview::App& app) {
    auto services = services_of(app);
    auto env = keystroke_environment(app, *services);
    return qp::send_paste_keystrokes(env);
}

zq::Status<std::string> type_text_into_previous_app(zq_webview::App& app,
                                                    const std::vector<std::string>& paths) {
    auto services = services_of(app);
    auto env = keystroke_environment(app, *services);
    return qp::type_text_into_previous_app(env, paths);
}

qp::MainThreadRunner blocking_main_thread_runner(zq_webview::App& app) {
    return blocking_main_thread_runner(app, kMainThreadAnswerLimit);
}

qp::MainThreadRunner blocking_main_thread_runner(zq_webview::App& app,
                                                 std::chrono::milliseconds answer_limit) {
    return [&app, answer_limit](qp::MainThreadWork work)
               -> zq::Result<zq::Status<std::string>, qp::MainThreadError> {
        if (app.backend().on_main_thread()) return work();
        // Whoever moves the hand-off out of `Queued` first decides its fate: the main thread
        // runs the work, or the waiter gives up and the work is never run. A paste after the
        // page was told it failed, or a shortcut swap after the update lock was released, would
        // act on a decision already reported the other way.
        enum class Stage { Queued, Running, Abandoned };
        auto stage = std::make_shared<std::atomic<Stage>>(Stage::Queued);
        auto promise = std::make_shared<std::promise<zq::Status<std::string>>>();
        auto answer = promise->get_future();
        try {
            app.backend().post_to_main([stage, promise, work = std::move(work)]() mutable {
                auto expected = Stage::Queued;
                if (!stage->compare_exchange_strong(expected, Stage::Running)) return;
                try {
                    promise->set_value(work());
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            });
        } catch (const std::exception& e) {
            return zq::fail(qp::MainThreadError{qp::MainThreadFailure::DispatchFailed, e.what()});
        }
        // From here only the posted work holds the promise: dropping it unanswered breaks it.
        promise.reset();
        if (answer.wait_for(answer_limit) != std::future_status::ready) {
            auto expected = Stage::Queued;
            if (stage->compare_exchange_strong(expected, Stage::Abandoned))
                return zq::fail(qp::MainThreadError{qp::MainThreadFailure::Dropped, {}});
            // Started just in time: it is running now, and its answer is the truth.
        }
        try {
            return answer.get();  // a loop that ended drops the work: the promise breaks
        } catch (...) {
            return zq::fail(qp::MainThreadError{qp::MainThreadFailure::Dropped, {}});
        }
    };
}

}  // namespace zq_shell::quick_panel
