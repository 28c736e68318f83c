#include "zq_observability/filter.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace zq_observability {

namespace {

std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool is_target_text(std::string_view target) {
    return !target.empty() && std::ranges::all_of(target, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == ':' || c == '-' || c == '.';
    });
}

std::optional<Directive> parse_directive(std::string_view text) {
    text = trim(text);
    auto eq = text.find('=');
    if (eq == std::string_view::npos) {
        auto level = parse_level_filter(text);
        if (!level) return std::nullopt;
        return Directive{"", *level};
    }
    auto target = trim(text.substr(0, eq));
    auto level = parse_level_filter(trim(text.substr(eq + 1)));
    if (!level || !is_target_text(target)) return std::nullopt;
    return Directive{std::string(target), *level};
}

// Library roles whose chatter every profile quiets, mapped onto the targets of the libraries
// (or our stand-ins for them) in this build. Kept in this order; the last wins on equal targets.
constexpr std::array<std::string_view, 27> kNoiseDirectives = {
    "mdns=info",            // multicast DNS peer discovery
    "mdns::interface=off",  // its per-interface component
    "zq_webview=warn",      // the webview application framework
    "webkit=off",           // the webview engine binding
    "zq_webview::ipc=off",  // the framework's IPC request log
    "http=info",            // HTTP utilities
    "beast=info",           // HTTP implementation
    "quic::endpoint=info",  // QUIC transport
    "quic::proto=info",
    "quic::udp=info",
    "p2p::connection=warn",  // peer-to-peer stack polling
    "p2p::pool=warn",
    "p2p::swarm=warn",
    "p2p_quic::endpoint=info",  // second QUIC transport
    "p2p_quic::proto=info",
    "p2p_quic::udp=error",
    "netmon::udp=debug",  // network change monitor
    "p2p_quic::connection=warn",
    "p2p::socket=info",  // connectivity socket
    "p2p::socket::remote_state=error",
    "swarm_discovery=warn",  // local swarm discovery
    "swarm_discovery::socket=error",
    "dns=warn",          // DNS resolver
    "tls=warn",          // TLS
    "http_client=warn",  // HTTP client
    "igd=warn",          // UPnP/IGD port mapping
    "log=warn",          // records forwarded from plain logging facades
};

constexpr std::array<std::string_view, 2> kClosingDirectives = {
    "mls=off",                  // group-messaging encryption library
    "mls::memory_storage=off",  // its in-memory storage
};

}  // namespace

std::optional<LevelFilter> parse_level_filter(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "trace") return LevelFilter::trace;
    if (lower == "debug") return LevelFilter::debug;
    if (lower == "info") return LevelFilter::info;
    if (lower == "warn") return LevelFilter::warn;
    if (lower == "error") return LevelFilter::error;
    if (lower == "off") return LevelFilter::off;
    return std::nullopt;
}

std::string_view level_filter_name(LevelFilter level) {
    switch (level) {
        case LevelFilter::trace:
            return "trace";
        case LevelFilter::debug:
            return "debug";
        case LevelFilter::info:
            return "info";
        case LevelFilter::warn:
            return "warn";
        case LevelFilter::error:
            return "error";
        case LevelFilter::off:
            return "off";
    }
    return "off";
}

std::string to_string(const Directive& directive) {
    if (directive.target.empty()) return std::string(level_filter_name(directive.level));
    return directive.target + "=" + std::string(level_filter_name(directive.level));
}

std::optional<Filter> Filter::parse(std::string_view text) {
    Filter filter;
    while (!text.empty()) {
        auto comma = text.find(',');
        auto piece = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (trim(piece).empty()) continue;
        auto directive = parse_directive(piece);
        if (!directive) return std::nullopt;
        filter.add(std::move(*directive));
    }
    return filter;
}

Filter Filter::parse_lenient(std::string_view text) {
    Filter filter;
    while (!text.empty()) {
        auto comma = text.find(',');
        auto piece = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (auto directive = parse_directive(piece)) filter.add(std::move(*directive));
    }
    return filter;
}

void Filter::add(Directive directive) {
    auto same = std::find_if(by_specificity_.begin(), by_specificity_.end(),
                             [&](const Directive& d) { return d.target == directive.target; });
    if (same != by_specificity_.end()) {
        same->level = directive.level;
    } else {
        auto pos = std::find_if(
            by_specificity_.begin(), by_specificity_.end(),
            [&](const Directive& d) { return d.target.size() < directive.target.size(); });
        by_specificity_.insert(pos, directive);
    }
    directives_.push_back(std::move(directive));
}

LevelFilter Filter::threshold(std::string_view target) const {
    for (const auto& d : by_specificity_) {
        const auto n = d.target.size();
        if (n == 0) return d.level;
        if (target.size() < n || target[0] != d.target[0]) continue;
        if (std::memcmp(target.data(), d.target.data(), n) != 0) continue;
        if (target.size() == n ||
            (target.size() >= n + 2 && target[n] == ':' && target[n + 1] == ':'))
            return d.level;
    }
    return LevelFilter::off;
}

LevelFilter Filter::most_verbose() const {
    auto most = LevelFilter::off;
    for (const auto& d : by_specificity_) most = std::min(most, d.level);
    return most;
}

std::string Filter::to_string() const {
    std::string out;
    for (const auto& d : directives_) {
        if (!out.empty()) out += ',';
        out += zq_observability::to_string(d);
    }
    return out;
}

std::string_view profile_text(LogProfile profile) {
    switch (profile) {
        case LogProfile::dev:
            return "dev";
        case LogProfile::prod:
            return "prod";
        case LogProfile::debug:
            return "debug";
        case LogProfile::debug_clipboard:
            return "debug_clipboard";
        case LogProfile::cli:
            return "cli";
    }
    return "prod";
}

LogProfile parse_log_profile(std::optional<std::string_view> text) {
    if (!text) return LogProfile::prod;
    for (auto p : {LogProfile::dev, LogProfile::prod, LogProfile::debug,
                   LogProfile::debug_clipboard, LogProfile::cli}) {
        if (*text == profile_text(p)) return p;
    }
    return LogProfile::prod;
}

std::vector<std::string> profile_directives(LogProfile profile) {
    std::vector<std::string> out;
    out.emplace_back(profile == LogProfile::dev ? "debug" : "info");
    for (auto d : kNoiseDirectives) out.emplace_back(d);
    switch (profile) {
        case LogProfile::dev:
            out.emplace_back("zq_platform=debug");
            out.emplace_back("zq_infra=debug");
            break;
        case LogProfile::debug:
            for (auto t : {"zq_core", "zq_application", "zq_app", "zq_infra", "zq_platform",
                           "zq_bootstrap", "zq_webserver", "zq_daemon_client", "zq_daemon_local",
                           "zq_daemon_process", "zq_desktop", "zq_shell", "zq_cli"}) {
                out.push_back(std::string(t) + "=debug");
            }
            break;
        case LogProfile::debug_clipboard:
            out.emplace_back("zq_platform::adapters::clipboard=trace");
            out.emplace_back("zq_app::usecases::clipboard=debug");
            out.emplace_back("zq_core::clipboard=debug");
            break;
        case LogProfile::prod:
        case LogProfile::cli:
            break;
    }
    for (auto d : kClosingDirectives) out.emplace_back(d);
    return out;
}

Filter profile_filter(LogProfile profile) {
    Filter filter;
    for (const auto& text : profile_directives(profile)) {
        // Every built-in directive is well-formed; lenient parsing only guards against typos.
        auto parsed = Filter::parse_lenient(text);
        for (const auto& d : parsed.directives()) filter.add(d);
    }
    return filter;
}

Filter silent_filter() {
    Filter filter;
    filter.add(Directive{"", LevelFilter::off});
    return filter;
}

}  // namespace zq_observability
