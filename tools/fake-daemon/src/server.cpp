#include "server.hpp"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/parse_query.hpp>
#include <chrono>
#include <deque>
#include <list>

#include "connection_table.hpp"
#include "log.hpp"
#include "passphrase_checks.hpp"
#include "persistence.hpp"
#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

bool allowed_origin(std::string_view origin) {
    if (origin == "zq://localhost") return true;
    for (std::string_view prefix : {"http://127.0.0.1", "http://localhost"}) {
        if (!origin.starts_with(prefix)) continue;
        auto rest = origin.substr(prefix.size());
        if (rest.empty()) return true;
        if (rest.front() != ':' || rest.size() == 1) return false;
        return rest.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
    }
    return false;
}

// How long the local daemon waits for parts of a request. A new connection's first request head
// must arrive within kHeadTime. Between requests a kept-alive connection may stay idle for
// kIdleTime, longer than the webview's own keep-alive (its HTTP library drops an idle connection
// after 60 s), so it is the client that closes one it no longer needs. A body and a reply each
// get kTransferTime.
constexpr auto kHeadTime = std::chrono::seconds(10);
constexpr auto kIdleTime = std::chrono::seconds(120);
constexpr auto kTransferTime = std::chrono::seconds(60);
// After an accept fails (out of descriptors, say) the next try waits this long.
constexpr auto kAcceptRetryTime = std::chrono::milliseconds(100);

template <class Body>
Request to_request(const http::request<Body>& raw, bool loopback) {
    Request request;
    request.method = std::string(raw.method_string());
    request.target = std::string(raw.target());
    auto question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) {
        request.query = request.target.substr(question + 1);
        auto params = boost::urls::parse_query(request.query);
        if (params) {
            boost::urls::encoding_opts form;  // "+" is a space, as browsers encode queries
            form.space_as_plus = true;
            for (auto param : *params)
                request.query_params.emplace(param.key.decode(form),
                                             param.has_value ? param.value.decode(form) : "");
        }
    }
    for (const auto& field : raw) request.headers.emplace_back(field.name_string(), field.value());
    if constexpr (std::is_same_v<Body, http::string_body>) request.body = raw.body();
    request.remote_loopback = loopback;
    return request;
}

// Takes a connection off the server's table when its coroutine ends, however it ends.
struct Listed {
    ConnectionTable& table;
    ConnectionTable::Handle entry;
    Listed(ConnectionTable& table, ConnectionTable::Handle entry)
        : table(table), entry(std::move(entry)) {}
    ~Listed() { table.remove(entry); }
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;
};

struct WsClient {
    std::weak_ptr<websocket::stream<beast::tcp_stream>> ws;
    std::deque<std::string> queue;
    std::unique_ptr<asio::steady_timer> wake;
    bool closed = false;
};

}  // namespace

struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
    asio::io_context& io;
    State& state;
    const Routes& api;
    const Routes& control;
    tcp::acceptor acceptor;
    ConnectionTable connections{ConnectionTable::bound_for_descriptor_limit()};
    PassphraseChecks passphrases;
    // The connections whose request a `hang` script holds, until the peer closes or a test
    // releases them.
    std::list<std::weak_ptr<beast::tcp_stream>> held;
    std::list<std::shared_ptr<WsClient>> ws_clients;
    bool stopped = false;

    Impl(asio::io_context& io, State& state, const Routes& api, const Routes& control)
        : io(io), state(state), api(api), control(control), acceptor(io), passphrases(io) {}

    asio::awaitable<void> accept_loop() {
        auto self = shared_from_this();
        std::optional<std::chrono::steady_clock::time_point> last_said;
        while (!stopped) {
            auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
            if (ec) {
                if (stopped || ec == asio::error::operation_aborted) co_return;
                // Out of descriptors, most likely: the pending connection stays queued, so trying
                // again at once would fail again at once.
                // Said once a minute at most, however often it happens.
                const auto now = std::chrono::steady_clock::now();
                if (!last_said || now - *last_said >= std::chrono::minutes(1)) {
                    log_line("cannot accept a connection (" + ec.message() +
                             "); closing one to make room and trying again");
                    last_said = now;
                }
                // A descriptor freed is progress: try again at once. With none to free, wait.
                if (!connections.close_one())
                    co_await wait_ms(static_cast<std::uint64_t>(kAcceptRetryTime.count()));
                continue;
            }
            // Whatever another process holds open, the shell's probe and session exchange and its
            // pages get through: at the bound the oldest connection that never showed credentials
            // goes, else one of whoever holds the most (no holder keeps more than half).
            if (connections.full() && !connections.close_one()) {
                boost::system::error_code close_ec;
                socket.close(close_ec);
                continue;
            }
            asio::co_spawn(io, session(std::move(socket)), asio::detached);
        }
    }

    void add_cors(http::response<http::string_body>& response, const Request& request) {
        auto origin = request.header("origin");
        if (!origin || !allowed_origin(*origin)) return;
        response.set(http::field::access_control_allow_origin, *origin);
        response.set(http::field::vary, "Origin");
        response.set(http::field::access_control_allow_methods,
                     "GET, POST, PUT, PATCH, DELETE, OPTIONS");
        response.set(http::field::access_control_allow_headers,
                     "Authorization, Content-Type, X-Trace-Id");
        response.set(http::field::access_control_max_age, "600");
    }

    // Control routes read and replace everything the stand-in holds. A web page must never reach
    // them (a browser names the page in Origin, even on a request that needs no preflight), and
    // as the local daemon of a desktop, holding the user's real clipboard, only a bearer of the
    // token in its owner-only daemon.conn may.
    std::optional<Response> refuse_control(const Request& request) const {
        if (!request.remote_loopback)
            return error_reply(403, "forbidden", "control is only answered on loopback");
        if (request.header("origin"))
            return error_reply(403, "forbidden",
                               "control routes do not answer web pages (the request names an "
                               "Origin)");
        if (state.local_daemon && !state.bearer_valid(request))
            return error_reply(403, "forbidden",
                               "control routes of the local daemon need its bearer token "
                               "(Authorization: Bearer <token from daemon.conn>)");
        return std::nullopt;
    }

    // The route a request names, or the answer when there is none or its credentials fall short.
    std::optional<Response> refuse_route(const Routes& table, const Request& request,
                                         Params& params, const Route*& route) {
        bool path_known = false;
        route = table.find(request.method, request.path, params, path_known);
        if (!route) {
            if (path_known) return error_reply(405, "method_not_allowed", "method not allowed");
            return error_reply(404, "not_found", "no such route");
        }
        if (route->auth == Auth::Bearer && !state.bearer_valid(request))
            return error_reply(401, "unauthorized", "a valid bearer token is required");
        if (route->auth == Auth::Session && !state.session_valid(request))
            return error_reply(401, "unauthorized", "a valid session token is required");
        return std::nullopt;
    }

    asio::awaitable<Response> dispatch(const Request& request) {
        const bool is_control = request.path.starts_with("/__control/");
        if (is_control) {
            if (auto refused = refuse_control(request)) co_return *refused;
        }
        Params params;
        const Route* route = nullptr;
        if (auto refused = refuse_route(is_control ? control : api, request, params, route))
            co_return *refused;
        Response response;
        try {
            response = route->handler(state, request, params);
            // A reply given later is saved for once it is given (see await_later).
            if (state.store && request.method != "GET" && !response.later)
                state.store->save_areas(state);
        } catch (const std::exception& e) {
            response = error_reply(500, "internal", e.what());
        }
        co_return response;
    }

    // The reply a route gives later: the loop serves everything else meanwhile. Once the route's
    // bound has passed, the route is asked for its give-up reply; one that cannot give up yet is
    // waited for.
    asio::awaitable<Response> await_later(std::shared_ptr<LaterReply> later,
                                          const std::string& method) {
        auto timer = std::make_shared<asio::steady_timer>(io);
        later->on_given([weak = std::weak_ptr<asio::steady_timer>(timer)] {
            if (auto waiting = weak.lock()) waiting->cancel();
        });
        if (auto bound = later->bound())
            timer->expires_after(*bound);
        else
            timer->expires_at(asio::steady_timer::time_point::max());
        std::optional<Response> reply;
        bool bound_passed = false;
        while (!later->given() && !reply) {
            auto [ec] = co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
            if (later->given() || stopped) break;
            if (ec || bound_passed) continue;  // woken for nothing; never before the bound
            bound_passed = true;
            reply = later->give_up();
            timer->expires_at(asio::steady_timer::time_point::max());
        }
        later->on_given(nullptr);
        if (!reply && later->given()) reply = later->take();
        if (!reply) reply = error_reply(503, "unavailable", "the daemon is stopping");
        if (state.store && method != "GET") state.store->save_areas(state);
        co_return std::move(*reply);
    }

    asio::awaitable<void> wait_ms(std::uint64_t ms) {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        timer.expires_after(std::chrono::milliseconds(ms));
        co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    }

    // Never answers: the connection stays open until the peer closes it, the server stops, or
    // a test releases it.
    asio::awaitable<void> hold(const std::shared_ptr<beast::tcp_stream>& stream) {
        held.push_back(stream);
        co_await stream->socket().async_wait(tcp::socket::wait_read,
                                             asio::as_tuple(asio::use_awaitable));
    }

    // What a script makes of a request: the connection ends (held, dropped or cut short inside
    // a promised body), a scripted reply (`default_status` when it names none), or nothing, and
    // the request goes on as usual.
    struct Played {
        bool ended = false;
        std::optional<Response> reply;
    };
    asio::awaitable<Played> play(const std::shared_ptr<beast::tcp_stream>& stream,
                                 const Script& script, unsigned default_status) {
        if (script.delay_ms > 0) co_await wait_ms(script.delay_ms);
        if (script.hang) {
            co_await hold(stream);
            co_return Played{true, std::nullopt};
        }
        if (script.drop) co_return Played{true, std::nullopt};
        if (script.truncate) {
            auto body = script.body.value_or("");
            std::string raw = "HTTP/1.1 " + std::to_string(script.status.value_or(default_status)) +
                              " Scripted\r\nContent-Type: " + script.content_type +
                              "\r\nContent-Length: " + std::to_string(body.size() + 64) +
                              "\r\n\r\n" + body;
            co_await asio::async_write(stream->socket(), asio::buffer(raw),
                                       asio::as_tuple(asio::use_awaitable));
            co_return Played{true, std::nullopt};
        }
        if (script.status || script.body)
            co_return Played{false, Response{script.status.value_or(default_status),
                                             script.body.value_or(""), script.content_type}};
        co_return Played{};
    }

    std::size_t release_held(unsigned status) {
        const std::string answer = "HTTP/1.1 " + std::to_string(status) +
                                   " Released\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        std::size_t released = 0;
        for (auto& weak : held) {
            auto stream = weak.lock();
            if (!stream || !stream->socket().is_open()) continue;
            boost::system::error_code ec;
            asio::write(stream->socket(), asio::buffer(answer), ec);
            stream->socket().shutdown(tcp::socket::shutdown_both, ec);
            stream->socket().close(ec);
            if (!ec) ++released;
        }
        held.clear();
        return released;
    }

    // What the local daemon refuses from a request's head alone, before any body is read: a
    // route that wants credentials the request does not carry, and a body from a caller that
    // shows none. The connection is closed after the answer, so that body is never read.
    std::optional<Response> refuse_head(const Request& request, bool upgrade, bool has_body,
                                        bool credentialed) {
        if (request.path.starts_with("/__control/")) {
            if (auto refused = refuse_control(request)) return refused;
        } else if (request.method != "OPTIONS" && !upgrade) {
            Params params;
            const Route* route = nullptr;
            if (auto refused = refuse_route(api, request, params, route)) return refused;
        }
        if (has_body && !credentialed)
            return error_reply(401, "unauthorized",
                               "a request with a body needs a bearer or session token");
        return std::nullopt;
    }

    // Answers a request refused on its head alone; the connection is closed after it.
    asio::awaitable<void> refuse(beast::tcp_stream& stream, unsigned version, const Request& seen,
                                 Response refused) {
        http::response<http::string_body> response{static_cast<http::status>(refused.status),
                                                   version};
        if (!seen.path.starts_with("/__control/")) add_cors(response, seen);
        response.set(http::field::content_type, refused.content_type);
        response.body() = std::move(refused.body);
        response.keep_alive(false);
        response.prepare_payload();
        stream.expires_after(kTransferTime);
        co_await http::async_write(stream, response, asio::as_tuple(asio::use_awaitable));
    }

    asio::awaitable<void> session(tcp::socket socket) {
        auto self = shared_from_this();
        boost::system::error_code ec;
        auto remote = socket.remote_endpoint(ec);
        const bool loopback = !ec && remote.address().is_loopback();
        auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
        Listed listed(connections, connections.add([weak = std::weak_ptr(stream)] {
            boost::system::error_code close_ec;
            if (auto open = weak.lock()) open->socket().close(close_ec);
        }));
        const auto& connection = listed.entry;
        // As the local daemon it runs for weeks beside processes it does not know: it keeps no
        // request once answered, judges each request by its head, and waits for nobody for long.
        // Tests keep every request, and their scripted holds, as they are.
        const bool local = state.local_daemon;
        beast::flat_buffer buffer;
        bool first = true;
        for (;;) {
            constexpr std::uint64_t kBodyLimit = std::uint64_t{64} * 1024 * 1024;
            http::request_parser<http::empty_body> head;
            // The announced length is checked against the limit as soon as the head is read.
            head.body_limit(kBodyLimit);
            if (local) stream->expires_after(first ? kHeadTime : kIdleTime);
            connections.set_phase(connection, first ? ConnectionTable::Phase::FirstRequest
                                                    : ConnectionTable::Phase::Idle);
            first = false;
            auto [head_ec, head_bytes] = co_await http::async_read_header(
                *stream, buffer, head, asio::as_tuple(asio::use_awaitable));
            if (head_ec) break;
            connections.set_phase(connection, ConnectionTable::Phase::Busy);
            const bool has_body = head.chunked() || head.content_length().value_or(0) > 0;
            http::request_parser<http::string_body> parser{std::move(head)};
            parser.body_limit(kBodyLimit);
            if (local) {
                auto seen = to_request(parser.get(), loopback);
                // Whose credentials the request shows: its session token's, or the bearer's.
                std::string holder;
                if (state.session_valid(seen))
                    holder = *State::session_token_of(seen);
                else if (state.bearer_valid(seen))
                    holder = "bearer";
                const bool upgrade = websocket::is_upgrade(parser.get()) && seen.path == "/ws";
                if (auto refused = refuse_head(seen, upgrade, has_body, !holder.empty())) {
                    co_await refuse(*stream, parser.get().version(), seen, std::move(*refused));
                    break;
                }
                // One holder keeps at most its share of the connections: its oldest idle one
                // makes way, and with none idle the newcomer is refused.
                if (!holder.empty() && !connections.make_room_for(connection, holder)) {
                    co_await refuse(*stream, parser.get().version(), seen,
                                    error_reply(429, "too_many_connections",
                                                "these credentials hold their share of the "
                                                "daemon's connections"));
                    break;
                }
                if (!holder.empty()) connections.hold(connection, holder);
                stream->expires_after(kTransferTime);
            }
            auto [read_ec, read_bytes] = co_await http::async_read(
                *stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
            if (read_ec) break;
            auto raw = parser.release();
            auto request = to_request(raw, loopback);
            const bool is_control = request.path.starts_with("/__control/");

            if (websocket::is_upgrade(raw) && request.path == "/ws") {
                // A scripted upgrade is refused with the script's answer, or not answered.
                if (auto script = state.take_script("GET", "/ws")) {
                    if (!local)
                        state.requests.push_back(
                            {"GET", "/ws", request.query, request.headers, ""});
                    auto played = co_await play(stream, *script, 503);
                    if (played.ended) break;
                    if (played.reply) {
                        http::response<http::string_body> refused{
                            static_cast<http::status>(played.reply->status), raw.version()};
                        refused.set(http::field::content_type, played.reply->content_type);
                        refused.body() = std::move(played.reply->body);
                        refused.prepare_payload();
                        co_await http::async_write(*stream, refused,
                                                   asio::as_tuple(asio::use_awaitable));
                        break;
                    }
                }
                if (!state.session_valid(request)) {
                    http::response<http::string_body> denied{http::status::unauthorized,
                                                             raw.version()};
                    denied.set(http::field::content_type, "application/json");
                    denied.body() = R"({"code":"unauthorized","message":"session required"})";
                    denied.prepare_payload();
                    co_await http::async_write(*stream, denied,
                                               asio::as_tuple(asio::use_awaitable));
                    break;
                }
                if (!local)
                    state.requests.push_back({"GET", "/ws", request.query, request.headers, ""});
                // A WebSocket opened with a valid session is never idle, and stays open when that
                // session ends.
                const auto token = *State::session_token_of(request);
                connections.hold(connection, token);
                stream->expires_never();
                co_await websocket_session(std::move(*stream), std::move(raw), connection, token);
                co_return;
            }

            if (!is_control && !local)
                state.requests.push_back(
                    {request.method, request.path, request.query, request.headers, request.body});

            http::response<http::string_body> response;
            response.version(raw.version());
            response.keep_alive(raw.keep_alive());
            // No page is ever invited to the control routes, not even by a preflight's answer.
            if (!is_control) add_cors(response, request);

            if (request.method == "OPTIONS" && !is_control) {
                response.result(http::status::no_content);
                response.prepare_payload();
                auto [write_ec, n] = co_await http::async_write(
                    *stream, response, asio::as_tuple(asio::use_awaitable));
                if (write_ec || !raw.keep_alive()) break;
                continue;
            }

            std::optional<Response> reply;
            if (!is_control) {
                if (auto script = state.take_script(request.method, request.path)) {
                    auto played = co_await play(stream, *script, 200);
                    if (played.ended) break;
                    reply = std::move(played.reply);
                }
            }
            if (!reply) reply = co_await dispatch(request);
            if (reply->later) reply = co_await await_later(std::move(reply->later), request.method);
            if (local) state.trim_test_records();

            response.result(reply->status);
            if (!reply->content_type.empty())
                response.set(http::field::content_type, reply->content_type);
            response.body() = std::move(reply->body);
            response.prepare_payload();
            if (local) stream->expires_after(kTransferTime);
            auto [write_ec, n] =
                co_await http::async_write(*stream, response, asio::as_tuple(asio::use_awaitable));
            if (write_ec || !raw.keep_alive()) break;
        }
        stream->socket().shutdown(tcp::socket::shutdown_both, ec);
        stream->close();
    }

    asio::awaitable<void> websocket_session(beast::tcp_stream stream,
                                            http::request<http::string_body> upgrade,
                                            ConnectionTable::Handle connection, std::string token) {
        auto self = shared_from_this();
        auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(std::move(stream));
        connections.set_close(connection, [weak = std::weak_ptr(ws)] {
            boost::system::error_code close_ec;
            if (auto open = weak.lock()) beast::get_lowest_layer(*open).socket().close(close_ec);
        });
        auto [accept_ec] = co_await ws->async_accept(upgrade, asio::as_tuple(asio::use_awaitable));
        if (accept_ec) co_return;
        connections.set_phase(connection, ConnectionTable::Phase::WebSocket);
        // Its session counts as in use for as long as it stays open.
        state.websocket_opened(token);
        auto client = std::make_shared<WsClient>();
        client->wake = std::make_unique<asio::steady_timer>(io);
        client->ws = ws;
        ws_clients.push_back(client);

        // Writer: sends queued frames in order, one write at a time.
        asio::co_spawn(
            io,
            [ws, client]() -> asio::awaitable<void> {
                while (!client->closed) {
                    if (client->queue.empty()) {
                        client->wake->expires_at(asio::steady_timer::time_point::max());
                        co_await client->wake->async_wait(asio::as_tuple(asio::use_awaitable));
                        continue;
                    }
                    auto frame = std::move(client->queue.front());
                    client->queue.pop_front();
                    ws->text(true);
                    auto [ec, n] = co_await ws->async_write(asio::buffer(frame),
                                                            asio::as_tuple(asio::use_awaitable));
                    if (ec) client->closed = true;
                }
            },
            asio::detached);

        beast::flat_buffer buffer;
        for (;;) {
            auto [ec, n] = co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
            if (ec) break;
            if (!state.local_daemon)
                state.requests.push_back(
                    {"WS", "/ws", "", {}, beast::buffers_to_string(buffer.data())});
            buffer.consume(buffer.size());
        }
        client->closed = true;
        client->wake->cancel();
        ws_clients.remove(client);
        state.websocket_closed(token);
    }

    std::size_t push(const std::string& frame) {
        std::size_t delivered = 0;
        for (auto& client : ws_clients) {
            if (client->closed) continue;
            client->queue.push_back(frame);
            client->wake->cancel();
            ++delivered;
        }
        return delivered;
    }
};

Server::Server(asio::io_context& io, State& state, const Routes& api, const Routes& control)
    : impl_(std::make_shared<Impl>(io, state, api, control)) {
    state.push_ws = [weak = std::weak_ptr<Impl>(impl_)](const std::string& frame) -> std::size_t {
        auto impl = weak.lock();
        return impl ? impl->push(frame) : 0;
    };
    state.release_held = [weak = std::weak_ptr<Impl>(impl_)](unsigned status) -> std::size_t {
        auto impl = weak.lock();
        return impl ? impl->release_held(status) : 0;
    };
    state.check_passphrase = [weak = std::weak_ptr<Impl>(impl_)](const std::string& session,
                                                                 std::string given,
                                                                 std::function<void(bool)> done) {
        auto impl = weak.lock();
        if (!impl) return;
        // The kept passphrase is read when the check starts, so a change made meanwhile applies.
        impl->passphrases.check(
            session, std::move(given),
            [&state = impl->state] { return state.area("encryption.passphrase"); },
            std::move(done));
    };
    state.post_to_loop = [&io](std::function<void()> work) { asio::post(io, std::move(work)); };
}

Server::~Server() {
    stop();
}

std::uint16_t Server::listen(const std::string& host, std::uint16_t port) {
    tcp::endpoint endpoint(asio::ip::make_address(host), port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
    return impl_->acceptor.local_endpoint().port();
}

void Server::stop() {
    if (impl_->stopped) return;
    impl_->stopped = true;
    boost::system::error_code ec;
    impl_->acceptor.close(ec);
    impl_->passphrases.stop();
    impl_->connections.close_all();
    for (auto& client : impl_->ws_clients) {
        client->closed = true;
        client->wake->cancel();
        if (auto ws = client->ws.lock()) beast::get_lowest_layer(*ws).close();
    }
}

}  // namespace fake_daemon
