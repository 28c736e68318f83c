#include "webdriver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cmath>
#include <memory>
#include <thread>

#include "cleanup.hpp"

namespace zq_e2e {

namespace json = boost::json;

namespace {

// A loopback port nobody holds, or 0 when none could be had (the driver then never answers).
unsigned short free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    close(fd);
    return bound ? ntohs(addr.sin_port) : 0;
}

// One HTTP/1.1 exchange with "Connection: close"; the body of the reply, or none.
std::optional<std::string> http(unsigned short port, const std::string& method,
                                const std::string& path, const std::string& body) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return std::nullopt;
    }
    timeval timeout{120, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                          "Content-Type: application/json\r\nConnection: close\r\n" +
                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        close(fd);
        return std::nullopt;
    }
    std::string reply;
    char buffer[8192];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    close(fd);
    auto split = reply.find("\r\n\r\n");
    if (split == std::string::npos) return std::nullopt;
    std::string payload = reply.substr(split + 4);
    if (reply.find("Transfer-Encoding: chunked") != std::string::npos) {
        std::string joined;
        size_t at = 0;
        while (at < payload.size()) {
            auto line_end = payload.find("\r\n", at);
            if (line_end == std::string::npos) break;
            size_t size = std::stoul(payload.substr(at, line_end - at), nullptr, 16);
            if (size == 0) break;
            joined += payload.substr(line_end + 2, size);
            at = line_end + 2 + size + 2;
        }
        payload = joined;
    }
    return payload;
}

}  // namespace

std::unique_ptr<WebDriver> WebDriver::start(const std::map<std::string, std::string>& env,
                                            const std::filesystem::path& output) {
    auto driver = std::make_unique<WebDriver>();
    driver->port_ = free_port();
    if (auto home = env.find("HOME"); home != env.end()) driver->home_ = home->second;
    if (auto display = env.find("DISPLAY"); display != env.end())
        driver->display_ = display->second;
    driver->process_ = std::make_unique<Process>(
        "/usr/bin/WebKitWebDriver",
        std::vector<std::string>{"--port=" + std::to_string(driver->port_)}, env, output);
    if (!eventually([&] { return http(driver->port_, "GET", "/status", "").has_value(); }, 10s))
        return nullptr;
    return driver;
}

WebDriver::~WebDriver() {
    quit_browser();
    end_session();
}

void WebDriver::quit_browser() {
    if (!home_.empty()) stop_processes_of_home(home_);
}

std::optional<json::value> WebDriver::call(const std::string& method, const std::string& path,
                                           const json::value* body) {
    auto reply = http(port_, method, path, body ? json::serialize(*body) : "");
    if (!reply) {
        error_ = "no reply from the driver";
        return std::nullopt;
    }
    boost::system::error_code ec;
    auto value = json::parse(*reply, ec);
    if (ec || !value.is_object()) {
        error_ = "malformed reply: " + *reply;
        return std::nullopt;
    }
    auto& result = value.as_object()["value"];
    if (result.is_object() && result.as_object().contains("error")) {
        error_ = json::serialize(result);
        return std::nullopt;
    }
    return result;
}

bool WebDriver::new_session(const std::filesystem::path& binary) {
    json::value body = {{"capabilities",
                         {{"alwaysMatch",
                           {{"webkitgtk:browserOptions",
                             {{"binary", binary.string()}, {"args", json::array()}}}}}}}};
    auto reply = call("POST", "/session", &body);
    if (!reply || !reply->is_object() || !reply->as_object().contains("sessionId")) return false;
    session_ = std::string(reply->as_object().at("sessionId").as_string());
    return true;
}

void WebDriver::end_session() {
    if (session_.empty()) return;
    call("DELETE", "/session/" + session_, nullptr);
    session_.clear();
}

std::optional<json::value> WebDriver::execute_async(const std::string& script) {
    json::value body = {{"script", script}, {"args", json::array()}};
    return call("POST", "/session/" + session_ + "/execute/async", &body);
}

std::optional<json::value> WebDriver::execute(const std::string& script) {
    json::value body = {{"script", script}, {"args", json::array()}};
    return call("POST", "/session/" + session_ + "/execute/sync", &body);
}

std::vector<std::string> WebDriver::window_handles() {
    std::vector<std::string> out;
    auto reply = call("GET", "/session/" + session_ + "/window/handles", nullptr);
    if (reply && reply->is_array())
        for (const auto& handle : reply->as_array())
            if (handle.is_string()) out.emplace_back(handle.as_string());
    return out;
}

bool WebDriver::switch_to_window(const std::string& handle) {
    json::value body = {{"handle", handle}};
    return call("POST", "/session/" + session_ + "/window", &body).has_value();
}

namespace {

// Among the root's children, the window at `rect`; failing that, the one window of its size (the
// driver's idea of a window's place can be off), or none.
std::optional<WindowInfo> window_at(XClient& screen, const WindowInfo& rect) {
    std::vector<WindowInfo> sized;
    for (auto& w : screen.windows()) {
        if (w.width != rect.width || w.height != rect.height) continue;
        if (w.x == rect.x && w.y == rect.y) return w;
        sized.push_back(w);
    }
    if (sized.size() == 1) return sized.front();
    return std::nullopt;
}

}  // namespace

bool WebDriver::screenshot(const std::filesystem::path& path) {
    // Taken from the X server, as a person would see the window: where no GPU renders, WebKit
    // draws a page only while its window shows, and its own screenshot of a covered or hidden
    // page waits for a drawing that never comes. Raised first: without a window manager a window
    // stays where it was stacked. Under a window manager the window sits in its frame, and the
    // whole screen is taken instead.
    auto reply = call("GET", "/session/" + session_ + "/window/rect", nullptr);
    if (!reply || !reply->is_object() || display_.empty()) return false;
    const auto& r = reply->as_object();
    auto number = [&](const char* key) -> int {
        const auto* v = r.if_contains(key);
        return v && v->is_number() ? static_cast<int>(std::lround(v->to_number<double>())) : -1;
    };
    WindowInfo rect;
    rect.x = number("x");
    rect.y = number("y");
    rect.width = number("width");
    rect.height = number("height");
    if (rect.width <= 0 || rect.height <= 0) return false;
    XClient screen(display_);
    if (!screen.ok()) return false;
    // A window just asked to show may not be on screen yet.
    std::optional<WindowInfo> window;
    eventually(
        [&] {
            window = window_at(screen, rect);
            return window && window->viewable;
        },
        2s);
    if (window) {
        screen.raise(window->id);
        // What was covered is drawn again once the server has told the program.
        std::this_thread::sleep_for(500ms);
    }
    auto picture = path;
    screen.distinct_colours(window ? window->id : screen.root(), picture.replace_extension(".ppm"));
    return std::filesystem::exists(path);
}

}  // namespace zq_e2e
