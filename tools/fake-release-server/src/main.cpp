// The stand-in release server.
//
//   fake-release-server --dir <folder>
//
// Serves HTTPS on 127.0.0.1 with a certificate from a throw-away CA, and a plain-HTTP control
// port on 127.0.0.1. At start it writes <folder>/ca.pem and then <folder>/server.json:
//   {"origin": "https://127.0.0.1:<port>", "controlPort": <port>, "caFile": ".../ca.pem",
//    "publicKey": "<base64 minisign public-key file>"}
// Control routes (JSON bodies):
//   POST /release {channel, version, notes?, pub_date?, size?, badSignature?}  publish a release
//   POST /script  {path, status?, slowMs?, hang?, truncate?, contentLength?: "none"|"wrong",
//                  redirectLoop?, redirectTo?, body?, oversize?}            misbehave on a path
//   POST /reset   forget releases, scripts and requests;  GET /requests  the HTTPS paths asked

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <zq_webview/updater/minisign.hpp>
#include <zq_webview/updater/release.hpp>

#include "tls.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace json = boost::json;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

namespace {

struct Package {
    std::vector<std::uint8_t> bytes;
    std::string signature;
};

struct Release {
    std::string version;
    json::value notes;
    json::value pub_date;
    std::string package;
};

class State {
  public:
    explicit State(zq_webview::updater::MinisignKeyPair key) : key_(std::move(key)) {}

    json::value publish(const json::object& body) {
        std::lock_guard lock(mutex_);
        auto text = [&](const char* key) {
            const auto* v = body.if_contains(key);
            return v && v->is_string() ? std::string(v->as_string()) : std::string();
        };
        std::string channel = text("channel").empty() ? "stable" : text("channel");
        Release release{text("version"), nullptr, nullptr,
                        channel + "-" + text("version") + ".AppImage"};
        if (const auto* v = body.if_contains("notes")) release.notes = *v;
        if (const auto* v = body.if_contains("pub_date")) release.pub_date = *v;
        std::size_t size = 4096;
        if (const auto* v = body.if_contains("size"); v && v->is_int64())
            size = static_cast<std::size_t>(v->as_int64());
        Package package;
        package.bytes.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            package.bytes[i] = static_cast<std::uint8_t>((i * 131 + release.version.size()) & 0xff);
        bool bad = body.if_contains("badSignature") && body.at("badSignature").is_bool() &&
                   body.at("badSignature").as_bool();
        std::vector<std::uint8_t> signed_bytes = package.bytes;
        if (bad) signed_bytes.push_back(0);
        package.signature =
            zq_webview::updater::sign(signed_bytes, key_.secret, "file:" + release.package);
        packages_[release.package] = std::move(package);
        releases_[channel] = release;
        return json::object{{"packagePath", "/packages/" + release.package}};
    }

    void script(const json::object& body) {
        std::lock_guard lock(mutex_);
        const auto* path = body.if_contains("path");
        if (path && path->is_string()) scripts_[std::string(path->as_string())] = body;
    }

    void reset() {
        std::lock_guard lock(mutex_);
        releases_.clear();
        packages_.clear();
        scripts_.clear();
        requests_.clear();
    }

    json::array requests() {
        std::lock_guard lock(mutex_);
        json::array out;
        for (const auto& r : requests_) out.emplace_back(r);
        return out;
    }

    void record(const std::string& path) {
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
    }

    std::optional<json::object> script_for(const std::string& path) {
        std::lock_guard lock(mutex_);
        auto it = scripts_.find(path);
        if (it == scripts_.end()) return std::nullopt;
        return it->second;
    }

    // The body the path serves when nothing is scripted, with its content type.
    std::optional<std::pair<std::string, std::string>> content(const std::string& path,
                                                               const std::string& origin) {
        std::lock_guard lock(mutex_);
        if (path.starts_with("/packages/")) {
            auto it = packages_.find(path.substr(10));
            if (it == packages_.end()) return std::nullopt;
            return std::pair{std::string(it->second.bytes.begin(), it->second.bytes.end()),
                             std::string("application/octet-stream")};
        }
        std::string name = path;
        if (name.starts_with("/Morvessa/")) name = name.substr(9);
        if (!name.starts_with("/") || !name.ends_with(".json")) return std::nullopt;
        auto channel = name.substr(1, name.size() - 6);
        auto it = releases_.find(channel);
        if (it == releases_.end()) return std::nullopt;
        const auto& release = it->second;
        json::object manifest{
            {"version", release.version}, {"notes", release.notes}, {"pub_date", release.pub_date}};
        manifest["platforms"] =
            json::object{{std::string(zq_webview::updater::default_target()),
                          json::object{{"url", origin + "/packages/" + release.package},
                                       {"signature", packages_.at(release.package).signature}}}};
        return std::pair{json::serialize(manifest), std::string("application/json")};
    }

  private:
    std::mutex mutex_;
    zq_webview::updater::MinisignKeyPair key_;
    std::map<std::string, Release> releases_;
    std::map<std::string, Package> packages_;
    std::map<std::string, json::object> scripts_;
    std::vector<std::string> requests_;
};

std::string head(unsigned status, const std::string& type, std::optional<std::size_t> length,
                 const std::string& extra = {}) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " +
                      std::string(http::obsolete_reason(static_cast<http::status>(status))) +
                      "\r\nContent-Type: " + type + "\r\nConnection: close\r\n" + extra;
    if (length) out += "Content-Length: " + std::to_string(*length) + "\r\n";
    return out + "\r\n";
}

template <class Stream>
void send(Stream& stream, const std::string& bytes) {
    beast::error_code ec;
    asio::write(stream, asio::buffer(bytes), ec);
}

long number(const json::object& script, const char* key) {
    const auto* v = script.if_contains(key);
    return v && v->is_int64() ? static_cast<long>(v->as_int64()) : 0;
}

bool flag(const json::object& script, const char* key) {
    const auto* v = script.if_contains(key);
    return v && v->is_bool() && v->as_bool();
}

template <class Stream>
void serve_release(Stream& stream, State& state, const std::string& origin,
                   const std::string& target) {
    std::string path = target.substr(0, target.find('?'));
    state.record(path);
    auto script = state.script_for(path).value_or(json::object{});
    if (flag(script, "hang")) {
        // Hold the connection without a word until the client gives up.
        std::this_thread::sleep_for(std::chrono::seconds(120));
        return;
    }
    if (flag(script, "redirectLoop"))
        return send(stream, head(302, "text/plain", 0, "Location: " + origin + path + "\r\n"));
    if (const auto* to = script.if_contains("redirectTo"); to && to->is_string())
        return send(stream, head(302, "text/plain", 0,
                                 "Location: " + std::string(to->as_string()) + "\r\n"));
    if (long status = number(script, "status"); status != 0)
        return send(stream, head(static_cast<unsigned>(status), "text/plain", 8) + "scripted");

    std::optional<std::pair<std::string, std::string>> content;
    if (const auto* body = script.if_contains("body"); body && body->is_string())
        content = std::pair{std::string(body->as_string()), std::string("application/json")};
    else if (long oversize = number(script, "oversize"); oversize > 0)
        content = std::pair{std::string(static_cast<std::size_t>(oversize), ' '),
                            std::string("application/json")};
    else
        content = state.content(path, origin);
    if (!content) return send(stream, head(404, "text/plain", 9) + "not found");
    auto& [body, type] = *content;

    std::string announced = "exact";
    if (const auto* cl = script.if_contains("contentLength"); cl && cl->is_string())
        announced = std::string(cl->as_string());
    std::optional<std::size_t> length;
    if (announced == "wrong")
        length = body.size() + 100;
    else if (announced != "none")
        length = body.size();
    std::size_t sent = body.size();
    if (long truncate = number(script, "truncate"); truncate > 0)
        sent = std::min(sent, static_cast<std::size_t>(truncate));
    send(stream, head(200, type, length));
    long slow = number(script, "slowMs");
    constexpr std::size_t kChunk = 16 * 1024;
    for (std::size_t at = 0; at < sent; at += kChunk) {
        send(stream, body.substr(at, std::min(kChunk, sent - at)));
        if (slow > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slow));
    }
}

void serve_control(tcp::socket socket, State& state) {
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    beast::error_code ec;
    http::read(socket, buffer, request, ec);
    if (ec) return;
    json::value reply = json::object{{"ok", true}};
    json::value body;
    if (!request.body().empty()) body = json::parse(request.body(), ec);
    std::string target(request.target());
    if (target == "/release" && body.is_object())
        reply = state.publish(body.as_object());
    else if (target == "/script" && body.is_object())
        state.script(body.as_object());
    else if (target == "/reset")
        state.reset();
    else if (target == "/requests")
        reply = state.requests();
    else
        return send(socket, head(404, "text/plain", 9) + "not found");
    auto text = json::serialize(reply);
    send(socket, head(200, "application/json", text.size()) + text);
}

void write_atomically(const fs::path& path, const std::string& text) {
    auto temp = path;
    temp += ".tmp";
    std::ofstream(temp) << text;
    fs::rename(temp, path);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--dir") dir = argv[i + 1];
    if (dir.empty()) {
        std::cerr << "usage: fake-release-server --dir <folder>\n";
        return 2;
    }
    fs::create_directories(dir);
    auto identity = fake_release::make_tls_identity();
    auto key = zq_webview::updater::generate_key_pair();
    std::string public_key = key.public_key_text;
    State state(std::move(key));

    asio::io_context io;
    asio::ssl::context tls(asio::ssl::context::tls_server);
    tls.use_certificate_chain(asio::buffer(identity.server_cert_pem));
    tls.use_private_key(asio::buffer(identity.server_key_pem), asio::ssl::context::pem);
    auto loopback = asio::ip::make_address("127.0.0.1");
    tcp::acceptor https(io, {loopback, 0});
    tcp::acceptor control(io, {loopback, 0});
    std::string origin = "https://127.0.0.1:" + std::to_string(https.local_endpoint().port());

    auto ca_file = dir / "ca.pem";
    write_atomically(ca_file, identity.ca_pem);
    write_atomically(dir / "server.json",
                     json::serialize(json::object{{"origin", origin},
                                                  {"controlPort", control.local_endpoint().port()},
                                                  {"caFile", ca_file.string()},
                                                  {"publicKey", public_key}}));

    std::thread control_thread([&] {
        for (;;) {
            tcp::socket socket(io);
            beast::error_code ec;
            control.accept(socket, ec);
            if (ec) return;
            std::thread(serve_control, std::move(socket), std::ref(state)).detach();
        }
    });
    for (;;) {
        tcp::socket socket(io);
        beast::error_code ec;
        https.accept(socket, ec);
        if (ec) break;
        std::thread([socket = std::move(socket), &tls, &state, origin]() mutable {
            asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
            beast::error_code ec;
            stream.handshake(asio::ssl::stream_base::server, ec);
            if (ec) return;
            beast::flat_buffer buffer;
            http::request<http::empty_body> request;
            http::read(stream, buffer, request, ec);
            if (ec) return;
            serve_release(stream, state, origin, std::string(request.target()));
            stream.shutdown(ec);
        }).detach();
    }
    control_thread.join();
    return 0;
}
