#pragma once
// The stand-in daemon's route model. Route files register handlers here and never see the HTTP
// library: requests and responses are plain values, so adding an area is a small file of its own.

#include <boost/json.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fake_daemon {

namespace json = boost::json;

struct Request {
    std::string method;
    std::string target;                                    // as received, with the query
    std::string path;                                      // without the query
    std::string query;                                     // raw query text after "?"
    std::multimap<std::string, std::string> query_params;  // decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool remote_loopback = false;

    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> query_param(std::string_view name) const;
    // The body parsed as JSON, or nothing when it is empty or not JSON.
    std::optional<json::value> json_body() const;
};

class LaterReply;

struct Response {
    unsigned status = 200;
    std::string body;
    std::string content_type = "application/json";
    // Set when the route answers later (the rest is then unused): the connection waits for that
    // reply while the loop serves everyone else.
    std::shared_ptr<LaterReply> later;
};

// A reply a route gives once what it waits for has happened (the X server, the clipboard
// recorder, a passphrase check on a thread of its own), so that nothing slow or outside the
// process can hold the loop. Used on the loop's thread only; work done elsewhere reaches it
// through `State::post_to_loop` or a callback the server runs on the loop.
class LaterReply {
  public:
    // Waits for the route's reply however long it takes (work of the process's own that always
    // ends, such as a passphrase check).
    LaterReply() = default;
    // When `bound` passes before a reply, the server asks `give_up` for one (see set_give_up).
    explicit LaterReply(std::chrono::milliseconds bound) : bound_(bound) {}
    // What to answer once the bound has passed; nullopt when the route cannot give up at that
    // point (what it waited for can no longer be undone), and then the reply it gives counts.
    void set_give_up(std::function<std::optional<Response>()> give_up) {
        give_up_ = std::move(give_up);
    }
    // The first reply counts; a later one (after giving up) is dropped.
    void give(Response reply) {
        if (reply_ || gave_up_) return;
        reply_ = std::move(reply);
        if (wake_) wake_();
    }
    bool given() const { return reply_.has_value(); }

    // For the server.
    std::optional<std::chrono::milliseconds> bound() const { return bound_; }
    void on_given(std::function<void()> wake) { wake_ = std::move(wake); }
    // The give-up reply, once; nullopt when there is none (yet).
    std::optional<Response> give_up() {
        if (reply_ || gave_up_ || !give_up_) return std::nullopt;
        auto reply = give_up_();
        if (reply) gave_up_ = true;
        return reply;
    }
    Response take() { return std::move(*reply_); }

  private:
    std::optional<std::chrono::milliseconds> bound_;
    std::function<std::optional<Response>()> give_up_;
    std::function<void()> wake_;
    std::optional<Response> reply_;
    bool gave_up_ = false;
};

// Which credential a route wants, as the real daemon does: none, the bearer token of the
// connection record, or a session token obtained from /auth/connect.
enum class Auth { None, Bearer, Session };

class State;

// Path parameters in the order of the "{}" segments of the pattern.
using Params = std::vector<std::string>;
using Handler = std::function<Response(State&, const Request&, const Params&)>;

struct Route {
    std::string method;
    std::string pattern;  // "/member/{}/sync-preferences": "{}" matches one segment
    Auth auth = Auth::Session;
    Handler handler;
};

class Routes {
  public:
    void add(std::string method, std::string pattern, Auth auth, Handler handler);
    // The route for a method and path; the parameters are filled in. `path_known` tells whether
    // any method matches the path (405 versus 404).
    const Route* find(std::string_view method, std::string_view path, Params& params,
                      bool& path_known) const;

  private:
    std::vector<Route> routes_;
};

// Reply helpers shared by the route files.
std::int64_t now_ms();
Response envelope(json::value data);
Response error_reply(unsigned status, std::string_view code, std::string_view message);
Response bad_request(std::string_view message);
// A reply the route gives later through `later`.
Response later_reply(std::shared_ptr<LaterReply> later);

// Every setting at its default, as GET /settings serves them before any change.
json::object default_settings();

// One registration function per area; route_table.cpp calls them all.
void register_health_routes(Routes&, State&);
void register_auth_routes(Routes&, State&);
void register_settings_routes(Routes&, State&);
void register_search_routes(Routes&, State&);
void register_clipboard_routes(Routes&, State&);
void register_config_routes(Routes&, State&);
void register_encryption_routes(Routes&, State&);
void register_member_routes(Routes&, State&);
void register_devices_routes(Routes&, State&);
void register_setup_routes(Routes&, State&);
void register_presence_routes(Routes&, State&);
void register_analytics_routes(Routes&, State&);

void register_all_routes(Routes&, State&);

}  // namespace fake_daemon
