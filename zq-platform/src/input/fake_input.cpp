#include <algorithm>

#include "zq_platform/foreground_fake.hpp"
#include "zq_platform/input_fake.hpp"
#include "zq_platform/monitors.hpp"

namespace zq_platform {

std::size_t FakeKeySynthesizer::send_keys(std::span<const VirtualKeyEvent> events) {
    std::lock_guard lock(mutex_);
    auto count = limit_ ? std::min(*limit_, events.size()) : events.size();
    key_batches_.emplace_back(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

std::size_t FakeKeySynthesizer::send_unicode(std::span<const UnicodeKeyEvent> events) {
    std::lock_guard lock(mutex_);
    auto count = limit_ ? std::min(*limit_, events.size()) : events.size();
    unicode_batches_.emplace_back(events.begin(),
                                  events.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

bool FakeKeySynthesizer::is_key_down(VirtualKey key) {
    std::function<bool(VirtualKey)> state;
    {
        std::lock_guard lock(mutex_);
        state = key_state_;
    }
    return state ? state(key) : false;
}

void FakeKeySynthesizer::limit_delivery(std::optional<std::size_t> limit) {
    std::lock_guard lock(mutex_);
    limit_ = limit;
}

void FakeKeySynthesizer::set_key_state(std::function<bool(VirtualKey)> state) {
    std::lock_guard lock(mutex_);
    key_state_ = std::move(state);
}

std::vector<std::vector<VirtualKeyEvent>> FakeKeySynthesizer::key_batches() const {
    std::lock_guard lock(mutex_);
    return key_batches_;
}

std::vector<std::vector<UnicodeKeyEvent>> FakeKeySynthesizer::unicode_batches() const {
    std::lock_guard lock(mutex_);
    return unicode_batches_;
}

std::optional<NativeWindow> FakeWindowFocus::foreground_window() {
    std::lock_guard lock(mutex_);
    if (front_ == 0) return std::nullopt;
    return front_;
}

NativeWindow FakeWindowFocus::focused_child(NativeWindow top) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(top);
    return it == windows_.end() ? 0 : it->second;
}

bool FakeWindowFocus::is_window(NativeWindow window) {
    std::lock_guard lock(mutex_);
    if (windows_.contains(window)) return true;
    return window != 0 && std::ranges::any_of(windows_, [window](const auto& entry) {
               return entry.second == window;
           });
}

bool FakeWindowFocus::is_minimized(NativeWindow window) {
    std::lock_guard lock(mutex_);
    return minimized_.contains(window);
}

void FakeWindowFocus::restore(NativeWindow window) {
    std::lock_guard lock(mutex_);
    minimized_.erase(window);
    restored_.push_back(window);
}

bool FakeWindowFocus::activate(NativeWindow window) {
    std::lock_guard lock(mutex_);
    if (refuse_ || !windows_.contains(window) || minimized_.contains(window)) return false;
    front_ = window;
    keyboard_focus_ = window;
    return true;
}

void FakeWindowFocus::set_keyboard_focus(NativeWindow window) {
    std::lock_guard lock(mutex_);
    keyboard_focus_ = window;
}

WindowClass FakeWindowFocus::window_class(NativeWindow window) {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(window);
    return it == classes_.end() ? WindowClass{} : it->second;
}

void FakeWindowFocus::set_class(NativeWindow window, WindowClass window_class) {
    std::lock_guard lock(mutex_);
    classes_[window] = std::move(window_class);
}

void FakeWindowFocus::open(NativeWindow window, NativeWindow focused_child) {
    std::lock_guard lock(mutex_);
    windows_[window] = focused_child;
}

void FakeWindowFocus::close(NativeWindow window) {
    std::lock_guard lock(mutex_);
    windows_.erase(window);
    minimized_.erase(window);
    if (front_ == window) front_ = 0;
}

void FakeWindowFocus::minimize(NativeWindow window) {
    std::lock_guard lock(mutex_);
    minimized_.insert(window);
}

void FakeWindowFocus::bring_to_front(NativeWindow window) {
    std::lock_guard lock(mutex_);
    front_ = window;
}

void FakeWindowFocus::refuse_activation(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_ = refuse;
}

NativeWindow FakeWindowFocus::front() const {
    std::lock_guard lock(mutex_);
    return front_;
}

NativeWindow FakeWindowFocus::keyboard_focus() const {
    std::lock_guard lock(mutex_);
    return keyboard_focus_;
}

std::vector<NativeWindow> FakeWindowFocus::restored() const {
    std::lock_guard lock(mutex_);
    return restored_;
}

zq::Result<CursorPoint, std::string> FakeDisplayGeometry::cursor_position() {
    if (!cursor) return zq::fail(cursor_error);
    return *cursor;
}

std::optional<Monitor> FakeDisplayGeometry::monitor_from_point(std::int32_t x, std::int32_t y) {
    for (const auto& m : monitors) {
        if (x >= m.x && y >= m.y && x < m.x + static_cast<std::int64_t>(m.width) &&
            y < m.y + static_cast<std::int64_t>(m.height)) {
            return m;
        }
    }
    return std::nullopt;
}

std::optional<Monitor> FakeDisplayGeometry::primary_monitor() {
    if (monitors.empty()) return std::nullopt;
    return monitors.front();
}

}  // namespace zq_platform
