#include <algorithm>

#include "zq_platform/shortcuts_fake.hpp"

namespace zq_platform {
namespace {

zq::Result<std::string, std::string> canonical(std::string_view accelerator) {
    auto parsed = parse_accelerator(accelerator);
    if (!parsed) return zq::fail(std::move(parsed).error());
    return accelerator_text(*parsed);
}

}  // namespace

zq::Status<std::string> FakeGlobalShortcuts::register_shortcut(std::string_view accelerator,
                                                               ShortcutHandler handler) {
    std::lock_guard lock(mutex_);
    calls_.push_back("+" + std::string(accelerator));
    auto key = canonical(accelerator);
    if (!key) return zq::fail(std::move(key).error());
    if (taken_.contains(*key)) {
        return zq::fail("the combination " + *key + " is already taken by another application");
    }
    if (handlers_.contains(*key))
        return zq::fail("the combination " + *key + " is already registered");
    handlers_.emplace(*key, std::move(handler));
    return zq::ok();
}

zq::Status<std::string> FakeGlobalShortcuts::unregister_shortcut(std::string_view accelerator) {
    std::lock_guard lock(mutex_);
    calls_.push_back("-" + std::string(accelerator));
    auto key = canonical(accelerator);
    if (!key) return zq::fail(std::move(key).error());
    if (handlers_.erase(*key) == 0)
        return zq::fail("the combination " + *key + " is not registered");
    return zq::ok();
}

bool FakeGlobalShortcuts::is_registered(std::string_view accelerator) const {
    auto key = canonical(accelerator);
    std::lock_guard lock(mutex_);
    return key && handlers_.contains(*key);
}

void FakeGlobalShortcuts::take_by_other_client(std::string_view accelerator) {
    auto key = canonical(accelerator);
    std::lock_guard lock(mutex_);
    if (key) taken_.insert(*key);
}

bool FakeGlobalShortcuts::press(std::string_view accelerator) {
    return deliver(accelerator, ShortcutState::Pressed);
}
bool FakeGlobalShortcuts::release(std::string_view accelerator) {
    return deliver(accelerator, ShortcutState::Released);
}

bool FakeGlobalShortcuts::deliver(std::string_view accelerator, ShortcutState state) {
    auto key = canonical(accelerator);
    ShortcutHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!key) return false;
        auto it = handlers_.find(*key);
        if (it == handlers_.end()) return false;
        handler = it->second;
    }
    handler(state);
    return true;
}

std::vector<std::string> FakeGlobalShortcuts::registered() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [key, handler] : handlers_) out.push_back(key);
    return out;
}

std::vector<std::string> FakeGlobalShortcuts::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace zq_platform
