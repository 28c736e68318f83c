#pragma once
// The real program with its real quick panel page on a private X server with openbox: the shell
// spawns the stand-in daemon, which the rig fills with entries through its control routes, and a
// small GTK application with one text entry stands for the application the user pastes into.
// Shared by the whole-program test and the latency benchmark.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/json.hpp>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "session.hpp"

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace zq_e2e {

struct LoopbackReply {
    int status = 0;
    std::string head;  // status line and header lines
    std::string body;
};

// One HTTP/1.1 request to the stand-in on loopback with these extra header lines; the whole
// answer, or nothing when there was none.
inline std::optional<LoopbackReply> loopback_request(
    unsigned short port, const std::string& method, const std::string& path,
    const std::string& body, const std::vector<std::pair<std::string, std::string>>& headers) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return std::nullopt;
    }
    std::string request = method;
    request += " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers)
        request.append(name).append(": ").append(value).append("\r\n");
    request += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    for (size_t sent = 0; sent < request.size();) {
        auto n = write(fd, request.data() + sent, request.size() - sent);
        if (n <= 0) {
            close(fd);
            return std::nullopt;
        }
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    close(fd);
    auto head_end = answer.find("\r\n\r\n");
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12 || head_end == std::string::npos)
        return std::nullopt;
    int status = 0;
    if (std::from_chars(answer.data() + 9, answer.data() + 12, status).ec != std::errc())
        return std::nullopt;
    return LoopbackReply{status, answer.substr(0, head_end), answer.substr(head_end + 4)};
}

// One HTTP/1.1 request to the stand-in on loopback; the answer's body, or nothing. The local
// daemon of `make run` answers its control routes only with its bearer `token`.
inline std::optional<std::string> loopback_http(unsigned short port, const std::string& method,
                                                const std::string& path,
                                                const std::string& body = {},
                                                const std::string& token = {}) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
    auto reply = loopback_request(port, method, path, body, headers);
    if (!reply || reply->status < 200 || reply->status > 299) return std::nullopt;
    return reply->body;
}

// An entry of the stand-in's history as its control routes take it; an image is 64 by 48.
inline boost::json::object clipboard_entry(const std::string& id, const std::string& kind,
                                           const std::string& text, long long at) {
    const bool image = kind == "image";
    return boost::json::object{{"id", id},
                               {"kind", kind},
                               {"text", text},
                               {"origin", "local"},
                               {"activeTime", at},
                               {"capturedAt", at},
                               {"payloadState", "Available"},
                               {"sourceDevice", nullptr},
                               {"isFavorited", false},
                               {"tags", boost::json::array{}},
                               {"linkUrls", boost::json::array{}},
                               {"linkDomains", boost::json::array{}},
                               {"fileSizes", boost::json::array{}},
                               {"isDirectory", false},
                               {"imageWidth", image ? boost::json::value(64) : nullptr},
                               {"imageHeight", image ? boost::json::value(48) : nullptr}};
}

// The stand-in's history holds these texts, newest first, a minute apart, with ids e-1, e-2, ….
inline bool seed_clipboard_entries(unsigned short port, const std::vector<std::string>& texts,
                                   const std::string& token = {}) {
    boost::json::array entries;
    long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    for (size_t i = 0; i < texts.size(); ++i) {
        long long at = now - static_cast<long long>(i + 1) * 60'000;
        entries.push_back(clipboard_entry("e-" + std::to_string(i + 1), "text", texts[i], at));
    }
    boost::json::object body{{"key", "clipboard.entries"}, {"value", std::move(entries)}};
    return loopback_http(port, "POST", "/__control/data", boost::json::serialize(body), token)
        .has_value();
}

// Encryption set up and unlocked, automatic unlock on: the shell's first status query grants
// content, as on a device whose key the keyring holds.
inline bool open_content_lock(unsigned short port, const std::string& token = {}) {
    if (!loopback_http(
            port, "POST", "/__control/data",
            R"({"key":"encryption.state","value":{"initialized":true,"sessionReady":true}})",
            token))
        return false;
    auto body = loopback_http(port, "GET", "/__control/data/settings", {}, token);
    if (!body) return false;
    boost::system::error_code ec;
    auto answer = boost::json::parse(*body, ec);
    if (ec || !answer.is_object()) return false;
    auto* value = answer.as_object().if_contains("value");
    auto settings = value ? *value : answer;
    if (!settings.is_object()) return false;
    auto& security = settings.as_object()["security"];
    if (!security.is_object()) security = boost::json::object{};
    security.as_object()["autoUnlockEnabled"] = true;
    boost::json::object patch{{"key", "settings"}, {"value", settings}};
    return loopback_http(port, "POST", "/__control/data", boost::json::serialize(patch), token)
        .has_value();
}

// The application pasted into: a program, its arguments and the title of its window.
struct PasteTarget {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::string title;
};

class PanelRig {
  public:
    // Empty when everything runs; otherwise why not (the caller skips). Without a target of its
    // own the rig pastes into a GTK window with one text entry. `extra_env` reaches the shell and
    // the daemon it starts; without `script_state` the daemon keeps the state it starts in (no
    // entries seeded, its own content lock).
    std::string start(const std::vector<std::string>& entry_texts,
                      std::optional<PasteTarget> paste_target = std::nullopt,
                      const std::map<std::string, std::string>& extra_env = {},
                      bool script_state = true) {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) return "Xvfb is not installed";
        if (system("command -v openbox >/dev/null 2>&1") != 0) return "openbox is not installed";
        if (!std::filesystem::exists(bin_dir() / "morvessa")) return "morvessa is not built";
        if (!paste_target) {
            const char* entry = std::getenv("ZQ_X11_TARGET_ENTRY");
#ifdef ZQ_TARGET_ENTRY_PATH
            if (!entry) entry = ZQ_TARGET_ENTRY_PATH;
#endif
            if (!entry || !std::filesystem::exists(entry))
                return "the target application is not built";
            paste_target = PasteTarget{entry, {}, "zq-e2e-target"};
        } else if (!std::filesystem::exists(paste_target->program)) {
            return paste_target->program.string() + " is not installed";
        }
        target_title_ = paste_target->title;
        x_ = std::make_unique<Xvfb>();
        if (!x_->ok()) return "Xvfb did not start";
        env_ = home_.env(x_->display());
        env_["NO_AT_BRIDGE"] = "1";
        env_["GDK_BACKEND"] = "x11";
        auto shell_env = env_;
        for (const auto& [name, value] : extra_env) shell_env[name] = value;
        client_ = std::make_unique<XClient>(x_->display());
        keys_ = XOpenDisplay(x_->display().c_str());
        if (!client_->ok() || !keys_) return "cannot open the test display";
        wm_ =
            std::make_unique<Process>("/usr/bin/openbox", std::vector<std::string>{"--sm-disable"},
                                      env_, home_.path() / "openbox-output.txt");

        shell_ = std::make_unique<Process>(bin_dir() / "morvessa", std::vector<std::string>{},
                                           shell_env, home_.path() / "shell-output.txt");
        if (!eventually([&] { return home_.logged("Quick panel window pre-created"); }, 30s))
            return "the quick panel window was not created:\n" + output();
        if (!eventually([&] { return port() != 0; }, 30s)) return "no daemon record:\n" + output();
        if (script_state) {
            if (!seed(entry_texts)) return "cannot seed the stand-in's history";
            if (!open_content_lock()) return "cannot open the content lock";
        }

        // The main window takes the focus when it is revealed; the target comes after it.
        eventually(
            [&] {
                return std::ranges::any_of(home_.log_lines(), [](const std::string& line) {
                    return line.find(R"("message":"Main window revealed)") != std::string::npos;
                });
            },
            30s);
        target_ = std::make_unique<Process>(paste_target->program, paste_target->args, env_,
                                            home_.path() / "target-output.txt");
        if (!eventually([&] { return target_window() != 0; }, 20s))
            return "the target application did not show its window";
        if (!eventually(
                [&] {
                    if (target_focused()) return true;
                    activate(target_window());
                    return false;
                },
                20s))
            return "the target application did not take the focus";
        // A toggle before the page listens is queued and applied when it is ready; waiting for
        // the shortcut keeps presses from racing its registration.
        if (!eventually([&] { return home_.logged("Global shortcut registered"); }, 20s))
            return "the shortcut was not registered:\n" + output();
        // A toggle is held until the panel's page has loaded, which a loaded machine can take
        // long over; the tests time the shows, not that load.
        if (!eventually([&] { return home_.logged("Quick panel page ready"); }, 120s))
            return "the quick panel page did not load:\n" + output();
        return {};
    }

    ~PanelRig() {
        if (keys_) XCloseDisplay(keys_);
    }

    boost::json::object connection_record() {
        std::ifstream in(home_.data_root() / "daemon.conn");
        std::stringstream text;
        text << in.rdbuf();
        boost::system::error_code ec;
        auto record = boost::json::parse(text.str(), ec);
        return !ec && record.is_object() ? record.as_object() : boost::json::object();
    }
    unsigned short port() {
        const auto record = connection_record();
        const auto* value = record.if_contains("port");
        return value && value->is_int64() ? static_cast<unsigned short>(value->as_int64()) : 0;
    }
    // The daemon's bearer token, which its control routes need when it is the local daemon.
    std::string token() {
        const auto record = connection_record();
        const auto* value = record.if_contains("token");
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    }

    bool seed(const std::vector<std::string>& texts) {
        return seed_clipboard_entries(port(), texts, token());
    }
    bool open_content_lock() {
        return zq_e2e::open_content_lock(port(), token());
    }

    bool control(const std::string& route, const std::string& body) {
        return loopback_http(port(), "POST", "/__control/" + route, body, token()).has_value();
    }
    std::optional<std::string> control_get(const std::string& route) {
        return loopback_http(port(), "GET", "/__control/" + route, {}, token());
    }

    // Whether the stand-in has received a request whose path starts with `prefix`.
    bool requested(const std::string& method, const std::string& prefix) {
        auto body = control_get("requests");
        if (!body) return false;
        boost::system::error_code ec;
        auto list = boost::json::parse(*body, ec);
        if (ec || !list.is_array()) return false;
        return std::ranges::any_of(list.as_array(), [&](const boost::json::value& request) {
            if (!request.is_object()) return false;
            const auto& r = request.as_object();
            const auto* m = r.if_contains("method");
            const auto* p = r.if_contains("path");
            return m && p && m->is_string() && p->is_string() && m->as_string() == method &&
                   std::string_view(p->as_string()).rfind(prefix, 0) == 0;
        });
    }

    void press(std::initializer_list<KeySym> chord) {
        for (KeySym k : chord) XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, k), True, 0);
        for (auto it = std::rbegin(chord); it != std::rend(chord); ++it)
            XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, *it), False, 0);
        XSync(keys_, False);
    }
    void toggle() {
        press({XK_Control_L, XK_Alt_L, XK_v});
    }

    // A client window by its title, below the window manager's frames.
    std::optional<WindowInfo> find(const std::string& title) {
        return find_below(DefaultRootWindow(keys_), title);
    }

    // Asks the window manager to activate `window`, as a click on it would.
    void activate(unsigned long window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(keys_, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: the user asked for it
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(keys_, DefaultRootWindow(keys_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(keys_, False);
    }

    // The panel's window once found is the panel's for good (it is hidden, never destroyed):
    // later looks ask the server about that one window instead of walking the whole tree.
    std::optional<WindowInfo> panel() {
        if (panel_id_ != 0) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(keys_, panel_id_, &attributes)) {
                WindowInfo info;
                info.id = panel_id_;
                info.title = "Quick Panel";
                info.viewable = attributes.map_state == IsViewable;
                info.width = attributes.width;
                info.height = attributes.height;
                return info;
            }
            panel_id_ = 0;
        }
        auto found = find("Quick Panel");
        if (found) panel_id_ = found->id;
        return found;
    }
    Display* keys_display() {
        return keys_;
    }
    bool panel_viewable() {
        auto w = panel();
        return w && w->viewable;
    }
    int panel_width() {
        auto w = panel();
        return w && w->viewable ? w->width : 0;
    }

    unsigned long target_window() {
        auto w = find(target_title_);
        return w && w->viewable ? w->id : 0;
    }
    // The input focus is the target's window or one of its children.
    bool target_focused() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(keys_, &focus, &revert);
        auto target = target_window();
        if (!target || focus == 0 || focus == PointerRoot) return false;
        for (Window w = focus; w != 0;) {
            if (w == target) return true;
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(keys_, w, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            if (parent == root) return false;
            w = parent;
        }
        return false;
    }
    // The last text the target's entry reported.
    std::string target_text() {
        std::ifstream in(home_.path() / "target-output.txt");
        std::string line;
        std::string last;
        while (std::getline(in, line))
            if (line.rfind("TEXT ", 0) == 0) last = line.substr(5);
        return last;
    }

    std::string output() {
        std::ifstream in(home_.path() / "shell-output.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    XClient& client() {
        return *client_;
    }
    Home& home() {
        return home_;
    }
    const std::string& display() const {
        return x_->display();
    }

  private:
    std::optional<WindowInfo> find_below(Window parent, const std::string& title) {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(keys_, parent, &root, &up, &children, &count)) return std::nullopt;
        std::optional<WindowInfo> found;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(keys_, children[i], &name) && name) {
                bool match = title == name;
                XFree(name);
                if (match) {
                    XWindowAttributes attributes{};
                    XGetWindowAttributes(keys_, children[i], &attributes);
                    WindowInfo info;
                    info.id = children[i];
                    info.title = title;
                    info.viewable = attributes.map_state == IsViewable;
                    info.width = attributes.width;
                    info.height = attributes.height;
                    found = info;
                    break;
                }
            }
            found = find_below(children[i], title);
        }
        if (children) XFree(children);
        return found;
    }

    Home home_;
    std::string target_title_;
    std::map<std::string, std::string> env_;
    std::unique_ptr<Xvfb> x_;
    std::unique_ptr<XClient> client_;
    Display* keys_ = nullptr;
    Window panel_id_ = 0;
    std::unique_ptr<Process> wm_;
    std::unique_ptr<Process> shell_;
    std::unique_ptr<Process> target_;
};

}  // namespace zq_e2e
