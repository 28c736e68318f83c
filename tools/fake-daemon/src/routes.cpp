#include "routes.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <chrono>

namespace fake_daemon {

namespace {

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

bool match(std::string_view pattern, std::string_view path, Params& params) {
    auto want = segments(pattern);
    auto got = segments(path);
    if (want.size() != got.size()) return false;
    Params found;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "{}") {
            if (got[i].empty()) return false;
            auto decoded = boost::urls::make_pct_string_view(got[i]);
            found.push_back(decoded ? decoded->decode() : std::string(got[i]));
        } else if (want[i] != got[i]) {
            return false;
        }
    }
    params = std::move(found);
    return true;
}

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (iequals(key, name)) return value;
    return std::nullopt;
}

std::optional<std::string> Request::query_param(std::string_view name) const {
    auto it = query_params.find(std::string(name));
    if (it == query_params.end()) return std::nullopt;
    return it->second;
}

std::optional<json::value> Request::json_body() const {
    if (body.empty()) return std::nullopt;
    boost::system::error_code ec;
    auto value = json::parse(body, ec);
    if (ec) return std::nullopt;
    return value;
}

void Routes::add(std::string method, std::string pattern, Auth auth, Handler handler) {
    routes_.push_back({std::move(method), std::move(pattern), auth, std::move(handler)});
}

const Route* Routes::find(std::string_view method, std::string_view path, Params& params,
                          bool& path_known) const {
    path_known = false;
    for (const auto& route : routes_) {
        Params candidate;
        if (!match(route.pattern, path, candidate)) continue;
        path_known = true;
        if (route.method == method) {
            params = std::move(candidate);
            return &route;
        }
    }
    return nullptr;
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Response envelope(json::value data) {
    json::object body;
    body["data"] = std::move(data);
    body["ts"] = now_ms();
    return {200, json::serialize(body)};
}

Response error_reply(unsigned status, std::string_view code, std::string_view message) {
    json::object body;
    body["code"] = code;
    body["message"] = message;
    return {status, json::serialize(body)};
}

Response bad_request(std::string_view message) {
    return error_reply(400, "bad_request", message);
}

Response later_reply(std::shared_ptr<LaterReply> later) {
    Response reply;
    reply.later = std::move(later);
    return reply;
}

}  // namespace fake_daemon
