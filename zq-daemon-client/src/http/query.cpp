#include "zq_daemon_client/http/query.hpp"

#include <ostream>

#include "zq_daemon_client/session.hpp"

namespace zq_daemon_client::http {

namespace asio = boost::asio;

namespace {

const char* kind_name(DaemonClientError::Kind kind) {
    switch (kind) {
        case DaemonClientError::Kind::NotConnected:
            return "NotConnected";
        case DaemonClientError::Kind::Auth:
            return "Auth";
        case DaemonClientError::Kind::Transport:
            return "Transport";
        case DaemonClientError::Kind::Status:
            return "Status";
        case DaemonClientError::Kind::Decode:
            return "Decode";
    }
    return "Unknown";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

void percent_encode_byte(std::string& out, unsigned char byte) {
    static const char* hex = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(hex[byte >> 4]);
    out.push_back(hex[byte & 0xF]);
}

bool ascii_alnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void form_encode_into(std::string& out, std::string_view text) {
    for (unsigned char c : text) {
        if (ascii_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            percent_encode_byte(out, c);
        }
    }
}

}  // namespace

DaemonClientError DaemonClientError::not_connected() {
    return {};
}

DaemonClientError DaemonClientError::auth(std::string path, std::string error) {
    DaemonClientError out;
    out.kind = Kind::Auth;
    out.path = std::move(path);
    out.error = std::move(error);
    return out;
}

DaemonClientError DaemonClientError::transport(std::string path, HttpError source) {
    DaemonClientError out;
    out.kind = Kind::Transport;
    out.path = std::move(path);
    out.source = std::move(source);
    return out;
}

DaemonClientError DaemonClientError::status_error(std::string path, unsigned status,
                                                  std::optional<std::string> code,
                                                  std::string message) {
    DaemonClientError out;
    out.kind = Kind::Status;
    out.path = std::move(path);
    out.status = status;
    out.code = std::move(code);
    out.message = std::move(message);
    return out;
}

DaemonClientError DaemonClientError::decode(std::string path, HttpError source) {
    DaemonClientError out;
    out.kind = Kind::Decode;
    out.path = std::move(path);
    out.source = std::move(source);
    return out;
}

std::string DaemonClientError::display() const {
    switch (kind) {
        case Kind::NotConnected:
            return "daemon connection info is not available";
        case Kind::Auth:
            return "failed to authorize daemon request " + path + ": " + error;
        case Kind::Transport:
            return "failed to call daemon route " + path + ": " + source.message;
        case Kind::Status:
            return "daemon request " + path + " failed with status " + status_display(status) +
                   (code ? " [" + *code + "]" : std::string()) + ": " + message;
        case Kind::Decode:
            return "failed to decode daemon response for " + path + ": " + source.message;
    }
    return {};
}

std::string DaemonClientError::debug() const {
    std::string out = kind_name(kind);
    switch (kind) {
        case Kind::NotConnected:
            return out;
        case Kind::Auth:
            return out + " { path: " + quoted(path) + ", error: " + quoted(error) + " }";
        case Kind::Transport:
        case Kind::Decode:
            return out + " { path: " + quoted(path) + ", source: " + quoted(source.message) + " }";
        case Kind::Status:
            return out + " { path: " + quoted(path) + ", status: " + status_display(status) +
                   ", code: " + (code ? "Some(" + quoted(*code) + ")" : std::string("None")) +
                   ", message: " + quoted(message) + " }";
    }
    return out;
}

const HttpError* DaemonClientError::cause() const {
    return kind == Kind::Transport || kind == Kind::Decode ? &source : nullptr;
}

std::ostream& operator<<(std::ostream& out, const DaemonClientError& error) {
    return out << error.debug();
}

zq::Result<DaemonQueryClient, std::string> DaemonQueryClient::create(SharedConnectionState state) {
    auto client = HttpClient::build();
    if (!client) return zq::fail(client.error());
    return DaemonQueryClient(std::move(*client), std::move(state));
}

DaemonQueryClient::DaemonQueryClient(std::shared_ptr<const HttpClient> client,
                                     SharedConnectionState state, std::string client_type)
    : client_(std::move(client)), state_(std::move(state)), client_type_(std::move(client_type)) {}

asio::awaitable<zq::Result<HttpRequest, ChainError>> authorized_request(
    const HttpClient& client, const SharedConnectionState& state, Method method,
    std::string_view path, std::string_view client_type, std::uint32_t pid) {
    auto snapshot = state->snapshot();
    if (!snapshot) co_return zq::fail(ChainError("daemon connection info is not available"));
    HttpRequest request;
    request.method = method;
    request.url = snapshot->connection.base_url + std::string(path);
    std::string token;
    if (client_type == kGuiClientType) {
        auto ensured = co_await ensure_session_token(client, state, *snapshot, pid);
        if (!ensured) co_return zq::fail(ensured.error());
        token = std::move(*ensured);
    } else {
        auto exchanged =
            co_await exchange_session_token(client, snapshot->connection, client_type, pid);
        if (!exchanged) co_return zq::fail(exchanged.error());
        token = std::move(exchanged->session_token);
    }
    request.headers.emplace_back("Authorization", "Session " + token);
    co_return request;
}

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out.push_back('&');
        form_encode_into(out, name);
        out.push_back('=');
        form_encode_into(out, value);
    }
    return out;
}

asio::awaitable<zq::Result<std::string, DaemonClientError>> call_for_body(
    const DaemonQueryClient& client, Method method, std::string path, CallPayload payload,
    bool need_body) {
    auto connection = client.state()->connection_info();
    if (!connection) co_return zq::fail(DaemonClientError::not_connected());

    auto request = co_await authorized_request(client.http(), client.state(), method, path,
                                               client.client_type(), connection->pid);
    if (!request) co_return zq::fail(DaemonClientError::auth(path, request.error().message()));

    if (payload.json_body) {
        if (!request->has_header("Content-Type"))
            request->headers.emplace_back("Content-Type", "application/json");
        request->body = std::move(payload.json_body);
    } else if (!payload.query.empty()) {
        request->url += "?" + form_encode(payload.query);
    }

    auto sent = co_await client.http().send(std::move(*request));
    if (!sent) co_return zq::fail(DaemonClientError::transport(path, sent.error()));
    auto& response = *sent;
    if (response.status < 200 || response.status > 299) {
        std::string text =
            response.body_error ? std::string("<failed to read body>") : std::move(response.body);
        auto details = zq_daemon_contract::read_error_body(text);
        co_return zq::fail(DaemonClientError::status_error(
            path, response.status, std::move(details.code), std::move(details.message)));
    }
    if (need_body && response.body_error)
        co_return zq::fail(DaemonClientError::decode(path, *response.body_error));
    co_return std::move(response.body);
}

asio::awaitable<zq::Result<zq_json::Document, DaemonClientError>> call_enveloped_document(
    const DaemonQueryClient& client, Method method, std::string path, CallPayload payload) {
    auto body = co_await call_for_body(client, method, path, std::move(payload), true);
    if (!body) co_return zq::fail(std::move(body).error());
    auto document = zq_daemon_contract::open_envelope(*body);
    if (!document) co_return zq::fail(decode_failure(std::move(path), document.error()));
    co_return std::move(*document);
}

asio::awaitable<zq::Status<DaemonClientError>> call_status_only(const DaemonQueryClient& client,
                                                                Method method, std::string path,
                                                                CallPayload payload) {
    auto body = co_await call_for_body(client, method, std::move(path), std::move(payload), false);
    if (!body) co_return zq::fail(std::move(body).error());
    co_return zq::ok();
}

DaemonClientError decode_failure(std::string path, const std::string& reason) {
    return DaemonClientError::decode(
        std::move(path),
        HttpError{HttpError::Kind::Decode, "error decoding response body: " + reason, {}});
}

zq::Result<std::string, ChainError> encode_path_segment(std::string_view text) {
    if (text == "." || text == "..")
        return zq::fail(ChainError("dynamic URL path segment cannot be `.` or `..`"));
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out.push_back(static_cast<char>(c));
        else
            percent_encode_byte(out, c);
    }
    return out;
}

zq::Result<std::string, ChainError> member_sync_preferences_path(std::string_view peer_id) {
    auto segment = encode_path_segment(peer_id);
    if (!segment) return zq::fail(segment.error());
    return "/member/" + *segment + "/sync-preferences";
}

}  // namespace zq_daemon_client::http
