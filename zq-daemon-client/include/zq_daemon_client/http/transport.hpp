#pragma once
// The HTTP client under every native daemon call: one request in, one whole response out, as a
// coroutine on the caller's executor. The HTTP library stays inside transport.cpp.
//
// Credentials never travel in clear to another machine: a plain-http request to a host that is not
// loopback is refused before anything is sent (HttpError::Kind::Insecure); https goes anywhere.

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>
#include <zq/result.hpp>

namespace zq_daemon_client::http {

enum class Method { Get, Post, Put, Patch };
std::string_view method_name(Method method);

struct HttpRequest {
    Method method = Method::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;

    // Whether a header of that name (case-insensitive) is set.
    bool has_header(std::string_view name) const;
};

struct HttpError {
    enum class Kind {
        InvalidUrl,  // the URL could not be parsed or has an unsupported scheme
        Insecure,    // plain http to a host that is not loopback: refused, nothing sent
        Connect,     // resolving or connecting failed
        Timeout,     // the client's total time limit expired
        Io,          // sending the request or reading the response head failed
        Body,        // reading the response body failed
        Decode,      // the body was read but is not the expected JSON
    };
    Kind kind = Kind::Io;
    std::string message;  // display text, e.g. "connection refused"
    std::error_code code;
};

struct HttpResponse {
    unsigned status = 0;
    std::string body;
    // Set when the head arrived but the body could not be read.
    std::optional<HttpError> body_error;
};

struct HttpClientOptions {
    // Covers the whole exchange of each request (connect, send, status, body); none by default.
    std::optional<std::chrono::milliseconds> total_timeout;
};

class HttpClient {
  public:
    static zq::Result<std::shared_ptr<HttpClient>, std::string> build(
        HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Never throws; every failure is an HttpError. Cancellation through the awaiting coroutine's
    // cancellation slot aborts the exchange.
    boost::asio::awaitable<zq::Result<HttpResponse, HttpError>> send(HttpRequest request) const;

    const HttpClientOptions& options() const;

  private:
    struct Impl;
    explicit HttpClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// "404 Not Found"; a number without a standard phrase gets "<unknown status code>".
std::string status_display(unsigned status);

// IPv4 127.0.0.0/8, IPv6 ::1 (with or without brackets) and the name "localhost".
bool is_loopback_host(std::string_view host);

// The refusal for a URL that would carry credentials in clear off this machine (plain http/ws to a
// host that is not loopback), or nothing when the URL may be used. Unparsable URLs pass here and
// fail when sent.
std::optional<HttpError> check_credentials_transport(std::string_view url);

}  // namespace zq_daemon_client::http
