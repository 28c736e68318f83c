#pragma once
// A tray menu in memory, with the same id rules as the real one (a rebuilt submenu forgets its
// old items), counting rebuilds and failing on demand.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <zq_webview/tray.hpp>

namespace zq_shell::tray::testing {

class FakeTray final : public zq_webview::TrayIcon {
  public:
    explicit FakeTray(std::vector<zq_webview::MenuEntry> menu) : menu_(std::move(menu)) {}

    zq::Status<std::string> set_text(const std::string& id, const std::string& text) override {
        return edit(id, [&](zq_webview::MenuEntry& e) { e.text = text; });
    }
    zq::Status<std::string> set_enabled(const std::string& id, bool enabled) override {
        return edit(id, [&](zq_webview::MenuEntry& e) { e.enabled = enabled; });
    }
    zq::Status<std::string> set_checked(const std::string& id, bool checked) override {
        return edit(id, [&](zq_webview::MenuEntry& e) { e.checked = checked; });
    }
    zq::Status<std::string> set_submenu(const std::string& id,
                                        std::vector<zq_webview::MenuEntry> children) override {
        auto done = edit(id, [&](zq_webview::MenuEntry& e) { e.children = std::move(children); });
        if (done) {
            std::lock_guard lock(mutex_);
            ++rebuilds_;
        }
        return done;
    }
    std::vector<zq_webview::MenuEntry> menu() const override {
        std::lock_guard lock(mutex_);
        return menu_;
    }
    bool registered() const override { return registered_; }

    // A tray host takes the item (true) or goes away (false).
    void set_registered(bool registered) { registered_ = registered; }

    // The next operation on this id fails.
    void fail_on(std::string id) {
        std::lock_guard lock(mutex_);
        fail_on_ = std::move(id);
    }
    int rebuilds() const {
        std::lock_guard lock(mutex_);
        return rebuilds_;
    }
    std::optional<zq_webview::MenuEntry> find(const std::string& id) const {
        std::lock_guard lock(mutex_);
        auto copy = menu_;
        auto* e = find_in(copy, id);
        if (!e) return std::nullopt;
        return *e;
    }
    std::vector<zq_webview::MenuEntry> children(const std::string& id) const {
        auto e = find(id);
        return e ? e->children : std::vector<zq_webview::MenuEntry>{};
    }

  private:
    static zq_webview::MenuEntry* find_in(std::vector<zq_webview::MenuEntry>& entries,
                                          const std::string& id) {
        for (auto& e : entries) {
            if (!id.empty() && e.id == id) return &e;
            if (auto* inner = find_in(e.children, id)) return inner;
        }
        return nullptr;
    }
    template <class F>
    zq::Status<std::string> edit(const std::string& id, F&& f) {
        std::lock_guard lock(mutex_);
        if (fail_on_ && *fail_on_ == id) {
            fail_on_.reset();
            return zq::fail("menu refused " + id);
        }
        auto* e = find_in(menu_, id);
        if (!e) return zq::fail("no item " + id);
        f(*e);
        return zq::ok();
    }

    mutable std::mutex mutex_;
    std::vector<zq_webview::MenuEntry> menu_;
    std::optional<std::string> fail_on_;
    int rebuilds_ = 0;
    std::atomic<bool> registered_{true};
};

}  // namespace zq_shell::tray::testing
