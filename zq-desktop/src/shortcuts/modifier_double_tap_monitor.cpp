#include "zq_desktop/shortcuts/modifier_double_tap_monitor.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <system_error>
#include <thread>

#include "shortcuts/log.hpp"

namespace zq_desktop::modifier_double_tap_monitor {
namespace {

using detail::log_event;
using detail::LogLevel;
using std::chrono::steady_clock;

constexpr std::string_view kTarget = "zq_desktop::modifier_double_tap_monitor";
constexpr std::uint8_t kShutdown = 4;

// Commands to the worker: unbounded, first in first out. Closed for the receiver once the sender
// is gone, closed for the sender once the worker has ended.
struct CommandChannel {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::uint8_t> queue;
    bool sender_alive = true;
    bool receiver_alive = true;

    bool send(std::uint8_t command) {
        {
            std::lock_guard lock(mutex);
            if (!receiver_alive) return false;
            queue.push_back(command);
        }
        cv.notify_one();
        return true;
    }

    enum class Wait { Command, Timeout, Closed };
    Wait receive_until(steady_clock::time_point deadline, std::uint8_t& command) {
        std::unique_lock lock(mutex);
        cv.wait_until(lock, deadline, [&] { return !queue.empty() || !sender_alive; });
        if (!queue.empty()) {
            command = queue.front();
            queue.pop_front();
            return Wait::Command;
        }
        return sender_alive ? Wait::Timeout : Wait::Closed;
    }

    void close_sender() {
        {
            std::lock_guard lock(mutex);
            sender_alive = false;
        }
        cv.notify_all();
    }
    void close_receiver() {
        std::lock_guard lock(mutex);
        receiver_alive = false;
    }
};

// The worker's one start-up answer: ready, or the factory's error text.
struct InitChannel {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<std::optional<std::string>> value;  // outer: sent; inner: error text
    bool sender_alive = true;
    bool receiver_alive = true;

    bool send(std::optional<std::string> answer) {
        {
            std::lock_guard lock(mutex);
            if (!receiver_alive) return false;
            value = std::move(answer);
        }
        cv.notify_all();
        return true;
    }
    void close_sender() {
        {
            std::lock_guard lock(mutex);
            sender_alive = false;
        }
        cv.notify_all();
    }
};

void name_this_thread() {
    // Linux keeps at most 15 characters of a thread name.
    std::string name(kWorkerThreadName.substr(0, 15));
    pthread_setname_np(pthread_self(), name.c_str());
}

void run_worker(std::shared_ptr<InitChannel> init, std::shared_ptr<CommandChannel> commands,
                std::shared_ptr<const ProbeFactory> factory, std::shared_ptr<const Trigger> trigger,
                MonitorOptions options) {
    name_this_thread();
    auto probe = (*factory)();
    if (!probe) {
        init->send(std::move(probe).error());
        init->close_sender();
        commands->close_receiver();
        return;
    }
    if (!init->send(std::nullopt)) {
        init->close_sender();
        commands->close_receiver();
        return;
    }
    init->close_sender();

    DoubleTapDetector detector;
    for (;;) {
        std::uint8_t command = 0;
        auto wait = commands->receive_until(steady_clock::now() + options.sample_interval, command);
        if (wait == CommandChannel::Wait::Closed) break;
        if (wait == CommandChannel::Wait::Command) {
            if (command == kShutdown) break;
            detector.reset(static_cast<DoubleTapModifier>(command));
            continue;
        }
        auto sample = (*probe)->poll(detector.modifier());
        auto now = options.clock();
        if (detector.step(sample.modifier_down, sample.other_key_down, now)) (*trigger)();
    }
    commands->close_receiver();
}

}  // namespace

std::string_view modifier_wire_name(DoubleTapModifier modifier) {
    switch (modifier) {
        case DoubleTapModifier::None:
            return "disabled";
        case DoubleTapModifier::Alt:
            return "alt";
        case DoubleTapModifier::Control:
            return "control";
        case DoubleTapModifier::Meta:
            return "meta";
    }
    return "disabled";
}

std::optional<DoubleTapModifier> modifier_from_wire_name(std::string_view name) {
    for (auto m : {DoubleTapModifier::None, DoubleTapModifier::Alt, DoubleTapModifier::Control,
                   DoubleTapModifier::Meta}) {
        if (modifier_wire_name(m) == name) return m;
    }
    return std::nullopt;
}

void DoubleTapDetector::reset(DoubleTapModifier modifier) {
    modifier_ = modifier;
    baseline_taken_ = false;
    was_down_ = false;
    press_dirty_ = false;
    last_clean_release_.reset();
}

bool DoubleTapDetector::step(bool down, bool other, steady_clock::time_point now) {
    if (!baseline_taken_) {
        // A modifier already held when watching starts can never complete a tap.
        baseline_taken_ = true;
        was_down_ = down;
        press_dirty_ = down || other;
        return false;
    }
    if (other) last_clean_release_.reset();
    if (down) {
        press_dirty_ = was_down_ ? (press_dirty_ || other) : other;
        was_down_ = true;
        return false;
    }
    if (!was_down_) return false;
    was_down_ = false;
    if (other || press_dirty_) {
        press_dirty_ = false;
        return false;
    }
    if (!last_clean_release_) {
        last_clean_release_ = now;
        return false;
    }
    auto elapsed = now - *last_clean_release_;
    if (elapsed <= kDoubleTapWindow) {
        last_clean_release_.reset();
        return true;
    }
    last_clean_release_ = now;
    return false;
}

struct ModifierDoubleTapMonitor::Worker {
    std::shared_ptr<CommandChannel> commands;
    std::thread thread;
    std::shared_ptr<bool> panicked;
};

namespace {

void shutdown_worker(std::unique_ptr<ModifierDoubleTapMonitor::Worker> worker) {
    if (!worker) return;
    (void)worker->commands->send(kShutdown);
    if (worker->thread.joinable()) worker->thread.join();
    if (*worker->panicked) {
        log_event(LogLevel::Warn, kTarget, "Modifier double-tap worker panicked during shutdown");
    }
    worker->commands->close_sender();
}

}  // namespace

ModifierDoubleTapMonitor::ModifierDoubleTapMonitor(ProbeFactory probe_factory, Trigger trigger,
                                                   MonitorOptions options)
    : probe_factory_(std::make_shared<const ProbeFactory>(std::move(probe_factory))),
      trigger_(std::make_shared<const Trigger>(std::move(trigger))),
      options_(std::move(options)) {}

ModifierDoubleTapMonitor::~ModifierDoubleTapMonitor() {
    stop_double_tap_monitor();
}

zq::Status<std::string> ModifierDoubleTapMonitor::update_double_tap_modifier(
    DoubleTapModifier modifier) {
    if (modifier == DoubleTapModifier::None) {
        stop_double_tap_monitor();
        return zq::ok();
    }
    std::unique_lock lock(mutex_);
    if (!worker_) {
        auto commands = std::make_shared<CommandChannel>();
        auto init = std::make_shared<InitChannel>();
        auto panicked = std::make_shared<bool>(false);
        std::thread thread;
        try {
            thread = std::thread([init, commands, panicked, factory = probe_factory_,
                                  trigger = trigger_, options = options_] {
                try {
                    run_worker(init, commands, factory, trigger, options);
                } catch (...) {
                    // An exception must not take the whole shell down with it; shutdown reports it.
                    *panicked = true;
                    init->close_sender();
                    commands->close_receiver();
                }
            });
        } catch (const std::system_error& e) {
            return zq::fail(std::string("failed to spawn modifier double-tap worker: ") + e.what());
        }
        std::optional<std::optional<std::string>> answer;
        {
            std::unique_lock wait(init->mutex);
            init->cv.wait_for(wait, options_.init_timeout,
                              [&] { return init->value.has_value() || !init->sender_alive; });
            answer = init->value;
            init->receiver_alive = false;
        }
        if (answer && *answer) {
            thread.join();
            commands->close_sender();
            return zq::fail(std::move(**answer));
        }
        if (!answer) {
            bool closed = false;
            {
                std::lock_guard guard(init->mutex);
                closed = !init->sender_alive;
            }
            (void)commands->send(kShutdown);
            commands->close_sender();
            thread.detach();
            return zq::fail(std::string("modifier double-tap worker did not initialize in time: ") +
                            (closed ? "channel is empty and sending half is closed"
                                    : "timed out waiting on channel"));
        }
        worker_ = std::make_unique<Worker>(Worker{commands, std::move(thread), panicked});
    }
    if (worker_->commands->send(static_cast<std::uint8_t>(modifier))) {
        current_ = modifier;
        return zq::ok();
    }
    auto taken = std::move(worker_);
    current_ = DoubleTapModifier::None;
    lock.unlock();
    shutdown_worker(std::move(taken));
    return zq::fail(std::string("modifier double-tap worker stopped: sending on a closed channel"));
}

void ModifierDoubleTapMonitor::stop_double_tap_monitor() {
    std::unique_ptr<Worker> taken;
    {
        std::lock_guard lock(mutex_);
        current_ = DoubleTapModifier::None;
        taken = std::move(worker_);
    }
    shutdown_worker(std::move(taken));
}

DoubleTapModifier ModifierDoubleTapMonitor::current_modifier() const {
    std::lock_guard lock(mutex_);
    return current_;
}

bool ModifierDoubleTapMonitor::is_watching() const {
    std::lock_guard lock(mutex_);
    return worker_ != nullptr;
}

}  // namespace zq_desktop::modifier_double_tap_monitor
