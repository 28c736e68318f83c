// The desktop facilities of this session, or stand-ins that explain why they are missing.

#include <cstdlib>
#include <thread>
#include <zq_platform/x11/session.hpp>
#include <zq_webview/backend.hpp>

#include "quick_panel/internal.hpp"
#include "quick_panel/quick_panel.hpp"

namespace zq_shell::quick_panel {
namespace {

// Nothing is in front and nothing can be activated: a restore then reports that nothing was
// captured, which is the truth in a session we cannot observe.
class UnavailableWindowFocus : public zq_platform::WindowFocus {
  public:
    std::optional<zq_platform::NativeWindow> foreground_window() override { return std::nullopt; }
    zq_platform::NativeWindow focused_child(zq_platform::NativeWindow) override { return 0; }
    bool is_window(zq_platform::NativeWindow) override { return false; }
    bool is_minimized(zq_platform::NativeWindow) override { return false; }
    void restore(zq_platform::NativeWindow) override {}
    bool activate(zq_platform::NativeWindow) override { return false; }
    void set_keyboard_focus(zq_platform::NativeWindow) override {}
    zq_platform::WindowClass window_class(zq_platform::NativeWindow) override { return {}; }
};

class UnavailableGeometry : public zq_platform::DisplayGeometry {
  public:
    explicit UnavailableGeometry(std::string reason) : reason_(std::move(reason)) {}
    zq::Result<zq_platform::CursorPoint, std::string> cursor_position() override {
        return zq::fail(reason_);
    }
    std::optional<zq_platform::Monitor> monitor_from_point(std::int32_t, std::int32_t) override {
        return std::nullopt;
    }
    std::optional<zq_platform::Monitor> primary_monitor() override { return std::nullopt; }

  private:
    std::string reason_;
};

class UnavailableKeys : public zq_platform::KeySynthesizer {
  public:
    std::size_t send_keys(std::span<const zq_platform::VirtualKeyEvent>) override { return 0; }
    std::size_t send_unicode(std::span<const zq_platform::UnicodeKeyEvent>) override { return 0; }
    bool is_key_down(zq_platform::VirtualKey) override { return false; }
};

class UnavailableSelections : public zq_platform::TextSelections {
  public:
    explicit UnavailableSelections(std::string reason) : reason_(std::move(reason)) {}
    zq::Result<std::optional<std::string>, std::string> clipboard_text() override {
        return zq::fail("the clipboard cannot be read in this session: " + reason_);
    }
    zq::Status<std::string> offer_primary(std::string) override {
        return zq::fail("the primary selection is unavailable in this session: " + reason_);
    }

  private:
    std::string reason_;
};

class UnavailableShortcuts : public zq_platform::GlobalShortcuts {
  public:
    explicit UnavailableShortcuts(std::string reason) : reason_(std::move(reason)) {}
    zq::Status<std::string> register_shortcut(std::string_view,
                                              zq_platform::ShortcutHandler) override {
        return zq::fail("global shortcuts are unavailable in this session: " + reason_);
    }
    zq::Status<std::string> unregister_shortcut(std::string_view) override {
        return zq::fail("global shortcuts are unavailable in this session: " + reason_);
    }
    bool is_registered(std::string_view) const override { return false; }

  private:
    std::string reason_;
};

class ToolkitScaledGeometry : public zq_platform::DisplayGeometry {
  public:
    ToolkitScaledGeometry(std::shared_ptr<zq_platform::DisplayGeometry> inner,
                          std::shared_ptr<zq_webview::Backend> toolkit)
        : inner_(std::move(inner)), toolkit_(std::move(toolkit)) {}
    zq::Result<zq_platform::CursorPoint, std::string> cursor_position() override {
        return inner_->cursor_position();
    }
    std::optional<zq_platform::Monitor> monitor_from_point(std::int32_t x,
                                                           std::int32_t y) override {
        return rescaled(inner_->monitor_from_point(x, y));
    }
    std::optional<zq_platform::Monitor> primary_monitor() override {
        return rescaled(inner_->primary_monitor());
    }

  private:
    std::optional<zq_platform::Monitor> rescaled(std::optional<zq_platform::Monitor> m) const {
        if (!m) return m;
        const auto cx = static_cast<std::int32_t>(m->x + static_cast<std::int64_t>(m->width) / 2);
        const auto cy = static_cast<std::int32_t>(m->y + static_cast<std::int64_t>(m->height) / 2);
        if (auto scale = toolkit_->monitor_scale_factor(cx, cy); scale && *scale > 0)
            m->scale_factor = *scale;
        return m;
    }

    std::shared_ptr<zq_platform::DisplayGeometry> inner_;
    std::shared_ptr<zq_webview::Backend> toolkit_;
};

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

namespace detail {
std::shared_ptr<zq_platform::DisplayGeometry> with_toolkit_scale(
    std::shared_ptr<zq_platform::DisplayGeometry> geometry,
    std::shared_ptr<zq_webview::Backend> toolkit) {
    if (!geometry || !toolkit) return geometry;
    return std::make_shared<ToolkitScaledGeometry>(std::move(geometry), std::move(toolkit));
}

void fill_missing_facilities(QuickPanelPlatform& p, const std::string& reason) {
    if (!p.focus) p.focus = std::make_shared<UnavailableWindowFocus>();
    if (!p.geometry) p.geometry = std::make_shared<UnavailableGeometry>(reason);
    if (!p.keys) p.keys = std::make_shared<UnavailableKeys>();
    if (!p.selections) p.selections = std::make_shared<UnavailableSelections>(reason);
    if (!p.shortcuts) p.shortcuts = std::make_shared<UnavailableShortcuts>(reason);
    if (!p.probe_factory) {
        p.probe_factory =
            [reason]() -> zq::Result<std::unique_ptr<zq_platform::ModifierProbe>, std::string> {
            return zq::fail(reason);
        };
    }
    if (!p.now) p.now = &std::chrono::steady_clock::now;
    if (!p.sleep) p.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}
}  // namespace detail

QuickPanelPlatform open_desktop_quick_panel_platform() {
    QuickPanelPlatform p;
    p.wayland_session = env_set("WAYLAND_DISPLAY") || [] {
        const char* type = std::getenv("XDG_SESSION_TYPE");
        return type && std::string_view(type) == "wayland";
    }();
    p.x11_session = zq_platform::x11::x11_session_available();
    p.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    // Every facility opens its own connection and explains its own absence.
    if (auto focus = zq_platform::open_x11_window_focus())
        p.focus = std::move(focus).value();
    else
        p.focus = std::make_shared<UnavailableWindowFocus>();
    if (auto geometry = zq_platform::open_x11_display_geometry()) {
        p.geometry = std::move(geometry).value();
    } else {
        p.geometry = std::make_shared<UnavailableGeometry>(geometry.error());
    }
    if (auto keys = zq_platform::open_x11_key_synthesizer())
        p.keys = std::move(keys).value();
    else
        p.keys = std::make_shared<UnavailableKeys>();
    if (auto selections = zq_platform::open_x11_text_selections())
        p.selections = std::move(selections).value();
    else
        p.selections = std::make_shared<UnavailableSelections>(selections.error());
    if (auto shortcuts = zq_platform::open_x11_global_shortcuts()) {
        p.shortcuts = std::move(shortcuts).value();
    } else {
        p.shortcuts = std::make_shared<UnavailableShortcuts>(shortcuts.error());
    }
    // Each sampling thread opens its own connection; without a display the monitor's start fails
    // with the reason and no thread remains.
    p.probe_factory = []() -> zq::Result<std::unique_ptr<zq_platform::ModifierProbe>, std::string> {
        return zq_platform::open_x11_modifier_probe();
    };
    return p;
}

}  // namespace zq_shell::quick_panel
