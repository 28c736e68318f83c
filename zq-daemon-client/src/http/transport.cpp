// The only translation unit that sees Boost.Beast and OpenSSL (they cost much compile time).

#include "zq_daemon_client/http/transport.hpp"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/url/parse.hpp>
#include <cctype>
#include <charconv>

namespace zq_daemon_client::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kBodyLimit = std::size_t{256} * 1024 * 1024;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct Target {
    bool tls = false;
    std::string host;  // for connecting: no brackets
    std::string host_header;
    std::string port;
    std::string path_and_query;
};

HttpError error(HttpError::Kind kind, std::string message, std::error_code code = {}) {
    return HttpError{kind, std::move(message), code};
}

zq::Result<Target, HttpError> parse_target(std::string_view url) {
    auto parsed = boost::urls::parse_absolute_uri(url);
    if (!parsed)
        return zq::fail(
            error(HttpError::Kind::InvalidUrl, "invalid URL: " + parsed.error().message()));
    Target target;
    auto scheme = parsed->scheme();
    if (iequals(scheme, "https")) {
        target.tls = true;
    } else if (!iequals(scheme, "http")) {
        return zq::fail(error(HttpError::Kind::InvalidUrl,
                              "invalid URL: unsupported scheme " + std::string(scheme)));
    }
    if (!parsed->has_authority() || parsed->encoded_host().empty())
        return zq::fail(error(HttpError::Kind::InvalidUrl, "invalid URL: empty host"));
    if (parsed->host_type() == boost::urls::host_type::ipv6) {
        target.host = parsed->host_address();
        target.host_header = "[" + target.host + "]";
    } else {
        target.host = parsed->host();
        target.host_header = target.host;
    }
    target.port = parsed->has_port() ? std::string(parsed->port()) : (target.tls ? "443" : "80");
    if (target.port.empty()) target.port = target.tls ? "443" : "80";
    if (parsed->has_port()) target.host_header += ":" + target.port;
    target.path_and_query = std::string(parsed->encoded_path());
    if (target.path_and_query.empty()) target.path_and_query = "/";
    if (parsed->has_query()) target.path_and_query += "?" + std::string(parsed->encoded_query());
    return target;
}

bhttp::verb verb_of(Method method) {
    switch (method) {
        case Method::Get:
            return bhttp::verb::get;
        case Method::Post:
            return bhttp::verb::post;
        case Method::Put:
            return bhttp::verb::put;
        case Method::Patch:
            return bhttp::verb::patch;
    }
    return bhttp::verb::get;
}

HttpError insecure_error(std::string_view scheme, const std::string& host) {
    return error(HttpError::Kind::Insecure,
                 "refusing to send daemon credentials over unencrypted " + std::string(scheme) +
                     " to non-loopback host " + host + " (use https)");
}

HttpError io_error(const boost::system::error_code& ec, HttpError::Kind kind) {
    if (ec == beast::error::timeout)
        return error(HttpError::Kind::Timeout, "operation timed out", ec);
    return error(kind, ec.message(), ec);
}

}  // namespace

std::string_view method_name(Method method) {
    switch (method) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Patch:
            return "PATCH";
    }
    return "GET";
}

bool HttpRequest::has_header(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return iequals(header.first, name); });
}

std::string status_display(unsigned status) {
    // The registered status codes and their standard phrases; anything else is not standard.
    static const std::pair<unsigned, const char*> kPhrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {103, "Early Hints"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {208, "Already Reported"},
        {226, "IM Used"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"}};
    for (const auto& [code, phrase] : kPhrases)
        if (code == status) return std::to_string(status) + " " + phrase;
    return std::to_string(status) + " <unknown status code>";
}

bool is_loopback_host(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (iequals(host, "localhost")) return true;
    boost::system::error_code ec;
    auto address = asio::ip::make_address(std::string(host), ec);
    return !ec && address.is_loopback();
}

std::optional<HttpError> check_credentials_transport(std::string_view url) {
    auto parsed = boost::urls::parse_absolute_uri(url);
    if (!parsed) return std::nullopt;
    auto scheme = parsed->scheme();
    if (!iequals(scheme, "http") && !iequals(scheme, "ws")) return std::nullopt;
    std::string host = parsed->host_type() == boost::urls::host_type::ipv6
                           ? std::string(parsed->host_address())
                           : std::string(parsed->host());
    if (is_loopback_host(host)) return std::nullopt;
    return insecure_error(scheme, host);
}

// One client context for every secure exchange of the process, built at the first one. Loading the
// system's certificate bundle costs tens of milliseconds of CPU, and the shell builds a client for
// nearly every daemon query, all of them plain HTTP on the loopback: paying it per client slowed
// start-up and woke an idle shell for nothing. A context in use by many streams is safe to share;
// nothing changes it after it is built.
namespace {
zq::Result<std::shared_ptr<ssl::context>, std::string> shared_tls_context() {
    static const auto built = []() -> zq::Result<std::shared_ptr<ssl::context>, std::string> {
        try {
            auto tls = std::make_shared<ssl::context>(ssl::context::tls_client);
            tls->set_default_verify_paths();
            tls->set_verify_mode(ssl::verify_peer);
            return tls;
        } catch (const std::exception& e) {
            return zq::fail(std::string("failed to set up TLS: ") + e.what());
        }
    }();
    return built;
}
}  // namespace

struct HttpClient::Impl {
    HttpClientOptions options;

    template <class Stream>
    asio::awaitable<zq::Result<HttpResponse, HttpError>> exchange(Stream& stream,
                                                                  const Target& target,
                                                                  const HttpRequest& request) {
        bhttp::request<bhttp::string_body> outgoing{verb_of(request.method), target.path_and_query,
                                                    11};
        outgoing.set(bhttp::field::host, target.host_header);
        outgoing.set(bhttp::field::user_agent, "morvessa-shell");
        outgoing.set(bhttp::field::accept, "*/*");
        for (const auto& [name, value] : request.headers) outgoing.set(name, value);
        if (request.body) outgoing.body() = *request.body;
        outgoing.keep_alive(false);
        outgoing.prepare_payload();

        auto [write_ec, written] =
            co_await bhttp::async_write(stream, outgoing, asio::as_tuple(asio::use_awaitable));
        if (write_ec) co_return zq::fail(io_error(write_ec, HttpError::Kind::Io));

        beast::flat_buffer buffer;
        bhttp::response_parser<bhttp::string_body> parser;
        parser.body_limit(kBodyLimit);
        auto [head_ec, head_bytes] = co_await bhttp::async_read_header(
            stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
        if (head_ec) co_return zq::fail(io_error(head_ec, HttpError::Kind::Io));

        HttpResponse response;
        response.status = parser.get().result_int();
        auto [body_ec, body_bytes] =
            co_await bhttp::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
        if (body_ec) {
            response.body_error = io_error(body_ec, HttpError::Kind::Body);
            if (response.body_error->kind != HttpError::Kind::Timeout)
                response.body_error->kind = HttpError::Kind::Body;
            response.body_error->message = "error reading response body: " + body_ec.message();
        } else {
            response.body = std::move(parser.get().body());
        }
        co_return response;
    }

    // A numeric address (the daemon's always is) is taken as it stands: a lookup runs on the
    // resolver's own thread, which every status query of an idle shell would wake.
    static asio::awaitable<zq::Result<std::vector<tcp::endpoint>, HttpError>> endpoints_of(
        const Target& target) {
        std::vector<tcp::endpoint> endpoints;
        boost::system::error_code numeric_ec;
        const auto address = asio::ip::make_address(target.host, numeric_ec);
        std::uint16_t port = 0;
        const auto* port_end = target.port.data() + target.port.size();
        if (!numeric_ec && std::from_chars(target.port.data(), port_end, port).ptr == port_end) {
            if (target.tls || address.is_loopback()) endpoints.emplace_back(address, port);
            co_return endpoints;
        }
        tcp::resolver resolver(co_await asio::this_coro::executor);
        auto [resolve_ec, resolved] = co_await resolver.async_resolve(
            target.host, target.port, asio::as_tuple(asio::use_awaitable));
        if (resolve_ec)
            co_return zq::fail(error(HttpError::Kind::Connect,
                                     "failed to resolve host: " + resolve_ec.message(),
                                     resolve_ec));
        for (const auto& entry : resolved) {
            // A name that only counts as loopback must also resolve to loopback addresses.
            if (!target.tls && !entry.endpoint().address().is_loopback()) continue;
            endpoints.push_back(entry.endpoint());
        }
        co_return endpoints;
    }

    asio::awaitable<zq::Result<HttpResponse, HttpError>> perform(HttpRequest request) {
        auto target = parse_target(request.url);
        if (!target) co_return zq::fail(target.error());
        if (!target->tls && !is_loopback_host(target->host))
            co_return zq::fail(insecure_error("http", target->host));
        auto executor = co_await asio::this_coro::executor;
        std::optional<std::chrono::steady_clock::time_point> deadline;
        if (options.total_timeout)
            deadline = std::chrono::steady_clock::now() + *options.total_timeout;

        auto endpoints = co_await endpoints_of(*target);
        if (!endpoints) co_return zq::fail(endpoints.error());
        if (endpoints->empty())
            co_return zq::fail(error(HttpError::Kind::Connect, "no usable address for host"));
        if (deadline && std::chrono::steady_clock::now() >= *deadline)
            co_return zq::fail(error(HttpError::Kind::Timeout, "operation timed out"));

        beast::tcp_stream stream(executor);
        if (deadline) stream.expires_at(*deadline);
        auto [connect_ec, endpoint] =
            co_await stream.async_connect(*endpoints, asio::as_tuple(asio::use_awaitable));
        if (connect_ec) {
            auto failure = io_error(connect_ec, HttpError::Kind::Connect);
            if (failure.kind == HttpError::Kind::Connect)
                failure.message = "error trying to connect: " + connect_ec.message();
            co_return zq::fail(failure);
        }

        if (!target->tls) {
            auto result = co_await exchange(stream, *target, request);
            boost::system::error_code ignored;
            stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
            co_return result;
        }

        auto tls = shared_tls_context();
        if (!tls) co_return zq::fail(error(HttpError::Kind::Connect, tls.error()));
        beast::ssl_stream<beast::tcp_stream> secure(std::move(stream), **tls);
        if (!SSL_set_tlsext_host_name(secure.native_handle(), target->host.c_str()))
            co_return zq::fail(error(HttpError::Kind::Connect, "failed to set TLS server name"));
        secure.set_verify_callback(ssl::host_name_verification(target->host));
        auto [handshake_ec] = co_await secure.async_handshake(ssl::stream_base::client,
                                                              asio::as_tuple(asio::use_awaitable));
        if (handshake_ec) co_return zq::fail(io_error(handshake_ec, HttpError::Kind::Connect));
        auto result = co_await exchange(secure, *target, request);
        auto [shutdown_ec] = co_await secure.async_shutdown(asio::as_tuple(asio::use_awaitable));
        (void)shutdown_ec;
        co_return result;
    }
};

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpClient::~HttpClient() = default;

zq::Result<std::shared_ptr<HttpClient>, std::string> HttpClient::build(HttpClientOptions options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(impl)));
}

const HttpClientOptions& HttpClient::options() const {
    return impl_->options;
}

asio::awaitable<zq::Result<HttpResponse, HttpError>> HttpClient::send(HttpRequest request) const {
    try {
        co_return co_await impl_->perform(std::move(request));
    } catch (const std::exception& e) {
        co_return zq::fail(error(HttpError::Kind::Io, e.what()));
    }
}

}  // namespace zq_daemon_client::http
