// The framework's own facility commands ("plugin:<facility>|<command>"), each checked against the
// calling window's grant before it runs.
#include <boost/json.hpp>
#include <filesystem>
#include <thread>

#include "zq_webview/app.hpp"
#include "zq_webview/backend.hpp"
#include "zq_webview/context.hpp"
#include "zq_webview/notify.hpp"

namespace zq_webview {

namespace json = boost::json;

namespace {

const json::value* arg(const json::object& args, std::string_view name) {
    auto it = args.find(name);
    return it == args.end() ? nullptr : &it->value();
}

std::optional<std::string> text_arg(const json::object& args, std::string_view name) {
    auto* v = arg(args, name);
    if (v && v->is_string()) return std::string(v->as_string());
    return std::nullopt;
}

std::optional<double> number_arg(const json::object& args, std::string_view name) {
    auto* v = arg(args, name);
    if (!v) return std::nullopt;
    if (v->is_double()) return v->as_double();
    if (v->is_int64()) return static_cast<double>(v->as_int64());
    if (v->is_uint64()) return static_cast<double>(v->as_uint64());
    return std::nullopt;
}

json::value position_json(std::optional<Position> p) {
    if (!p) return nullptr;
    return json::object{{"x", p->x}, {"y", p->y}};
}
json::value size_json(std::optional<Size> s) {
    if (!s) return nullptr;
    return json::object{{"width", s->width}, {"height", s->height}};
}

}  // namespace

void App::run_facility(Invocation& inv) {
    const std::string& key = inv.command;
    const auto* table = context_ ? context_->permissions.get() : nullptr;
    if (!table || !table->allows(key, inv.window_label, inv.window_label, true)) {
        inv.responder.reject(json::value("Command " + key + " not allowed by ACL"));
        return;
    }

    const auto bar = key.find('|');
    const std::string facility = key.substr(7, bar == std::string::npos ? 0 : bar - 7);
    const std::string command = bar == std::string::npos ? "" : key.substr(bar + 1);
    const auto& args = inv.args;
    auto& r = inv.responder;

    if (facility == "window") {
        auto target = get_window(text_arg(args, "label").value_or(inv.window_label));
        if (!target) {
            r.reject(json::value("window not found"));
            return;
        }
        Window& w = *target;
        if (command == "show")
            w.show();
        else if (command == "hide")
            w.hide();
        else if (command == "set_focus")
            w.set_focus();
        else if (command == "minimize")
            w.minimize();
        else if (command == "unminimize")
            w.unminimize();
        else if (command == "maximize")
            w.maximize();
        else if (command == "unmaximize")
            w.unmaximize();
        else if (command == "internal_toggle_maximize")
            w.toggle_maximize();
        else if (command == "start_dragging")
            w.start_dragging();
        else if (command == "close")
            w.close();
        else if (command == "set_decorations") {
            auto* v = arg(args, "value");
            if (!v || !v->is_bool()) {
                r.reject(json::value("invalid args `value` for command `set_decorations`"));
                return;
            }
            w.set_decorations(v->as_bool());
        } else if (command == "is_maximized")
            return r.resolve(w.is_maximized());
        else if (command == "is_minimized")
            return r.resolve(w.is_minimized());
        else if (command == "is_visible")
            return r.resolve(w.is_visible());
        else if (command == "is_focused")
            return r.resolve(w.is_focused());
        else if (command == "scale_factor")
            return r.resolve(w.scale_factor());
        else if (command == "outer_position" || command == "inner_position")
            return r.resolve(position_json(w.outer_position()));
        else if (command == "outer_size" || command == "inner_size")
            return r.resolve(size_json(w.outer_size()));
        else if (command == "title")
            return r.resolve(json::value(context_ ? context_->product_name : ""));
        else {
            r.reject(json::value("facility command " + key + " is not supported"));
            return;
        }
        r.resolve(nullptr);
        return;
    }
    if (facility == "webview" && command == "set_webview_zoom") {
        auto factor = number_arg(args, "value");
        if (!factor || *factor <= 0) {
            r.reject(json::value("invalid args `value` for command `set_webview_zoom`"));
            return;
        }
        if (auto w = get_window(inv.window_label)) w->set_zoom(*factor);
        r.resolve(nullptr);
        return;
    }
    if (facility == "event") {
        if (command == "listen" || command == "unlisten") {
            // Listening is kept in the page; every event reaches every page that has a listener.
            r.resolve(nullptr);
            return;
        }
        auto event = text_arg(args, "event");
        if (!event || event->empty()) {
            r.reject(json::value("invalid args `event` for command `" + command + "`"));
            return;
        }
        json::value payload = arg(args, "payload") ? *arg(args, "payload") : json::value(nullptr);
        if (command == "emit")
            emit(*event, payload);
        else if (command == "emit_to") {
            auto target = text_arg(args, "target");
            if (!target) {
                r.reject(json::value("invalid args `target` for command `emit_to`"));
                return;
            }
            emit_to(*target, *event, payload);
        } else {
            r.reject(json::value("facility command " + key + " is not supported"));
            return;
        }
        r.resolve(nullptr);
        return;
    }
    if (facility == "app" && context_) {
        if (command == "version") return r.resolve(json::value(context_->version));
        if (command == "name") return r.resolve(json::value(context_->product_name));
        if (command == "identifier") return r.resolve(json::value(context_->identifier));
    }
    if (facility == "notification") {
        if (command == "is_permission_granted") return r.resolve(notification_server_available());
        if (command == "permission_state" || command == "request_permission")
            return r.resolve(json::value(notification_server_available() ? "granted" : "denied"));
        if (command == "notify") {
            const auto* options = arg(args, "options");
            const json::object& o = options && options->is_object() ? options->as_object() : args;
            const auto title = text_arg(o, "title");
            const auto id = number_arg(o, "id");
            if (!title) {
                r.reject(json::value("invalid args `title` for command `notify`"));
                return;
            }
            // The page knows its notification by its own id; activating it raises the event,
            // with that id, in the main window.
            auto shown = show_page_notification(
                id ? static_cast<std::int64_t>(*id) : 0, *title, text_arg(o, "body").value_or(""),
                [this](std::int64_t page_id) {
                    emit_to("main", "notification://action", json::object{{"id", page_id}});
                });
            if (!shown) {
                r.reject(json::value(shown.error()));
                return;
            }
            r.resolve(nullptr);
            return;
        }
    }
    if (facility == "opener") {
        if (command == "open_url") {
            auto url = text_arg(args, "url").value_or("");
            if (!table->url_allowed(url)) {
                r.reject(
                    json::value("Not allowed to open url " + escape_hidden_url_characters(url)));
                return;
            }
            backend_->open_external(url);
            r.resolve(nullptr);
            return;
        }
        if (command == "reveal_item_in_dir") {
            auto path = text_arg(args, "path");
            if (!path || !std::filesystem::path(*path).is_absolute()) {
                r.reject(json::value("invalid args `path` for command `reveal_item_in_dir`"));
                return;
            }
            // No file name holds a NUL: the system would read the path only up to it, so such
            // a path is one that does not exist, found before the disk is asked.
            std::error_code ec;
            if (path->find('\0') != std::string::npos || !std::filesystem::exists(*path, ec)) {
                r.reject(json::value("path does not exist: " + *path));
                return;
            }
            // The file manager is asked over the session bus, which may start it: never on the
            // loop's thread.
            std::thread([backend = backend_, item = *path, reply = r]() mutable {
                auto revealed = backend->reveal_item(item);
                if (revealed)
                    reply.resolve(nullptr);
                else
                    reply.reject(json::value(revealed.error()));
            }).detach();
            return;
        }
    }
    r.reject(json::value("facility command " + key + " is not supported"));
}

}  // namespace zq_webview
