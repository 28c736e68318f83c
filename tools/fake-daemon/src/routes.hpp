#pragma once
// The stand-in daemon's route model. Route files register handlers here and never see the HTTP
// library: requests and responses are plain values, so adding an area is a small file of its own.

#include <boost/json.hpp>
#include <cstdint>
#include <functional>
#include <map>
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

struct Response {
    unsigned status = 200;
    std::string body;
    std::string content_type = "application/json";
};

// Which credential a route wants, as the real daemon does: none, the bearer token of the
// connection record, or a session token obtained from /auth/connect.
enum class Auth { None, Bearer, Session };

class State;

// Path parameters in the order of the "{}" segments of the pattern.
using Params = std::vector<std::string>;
using Handler = std::function<Response(State&, const Request&, const Params&)>;
// A route whose answer takes work that must not hold the server's loop (a passphrase check): it
// starts that work and calls the reply, on the loop, once the answer is ready. The connection
// waits for it meanwhile; other connections are served.
using Reply = std::function<void(Response)>;
using DeferredHandler = std::function<void(State&, const Request&, const Params&, Reply)>;

struct Route {
    std::string method;
    std::string pattern;  // "/member/{}/sync-preferences": "{}" matches one segment
    Auth auth = Auth::Session;
    // Exactly one of the two is set.
    Handler handler;
    DeferredHandler deferred;
};

class Routes {
  public:
    void add(std::string method, std::string pattern, Auth auth, Handler handler);
    void add_deferred(std::string method, std::string pattern, Auth auth, DeferredHandler handler);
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
