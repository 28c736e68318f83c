#include "zq_daemon_contract/startup_status.hpp"

#include <algorithm>
#include <zq_json/read.hpp>
#include <zq_json/write.hpp>

namespace zq_daemon_contract::startup {

zq::Result<DaemonStartupStatus, std::string> read_daemon_startup_status(std::string_view body) {
    auto doc = zq_json::parse_document(body);
    if (!doc) return zq::fail(std::move(doc).error());
    if (!doc->root.is_object()) {
        return zq::fail("invalid type: expected the start-up status object");
    }
    return zq_json::from_json<DaemonStartupStatus>(*doc);
}

boost::json::value write_daemon_startup_status(const std::optional<DaemonStartupStatus>& status) {
    return zq_json::to_json(status);
}

std::string write_startup_step_dto(StartupStepDto step) {
    return zq_json::enum_to_string(step);
}

namespace {

std::string_view trim(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-';
    });
}

std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = s.find('.', start);
        parts.push_back(
            s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

struct Version {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string_view> pre;
    std::vector<std::string_view> build;
};

std::optional<std::uint64_t> core_number(std::string_view s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : s) {
        auto d = static_cast<std::uint64_t>(c - '0');
        if (n > (UINT64_MAX - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

std::optional<Version> parse_version(std::string_view text) {
    Version v;
    std::string_view rest = text;
    std::string_view build;
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        build = rest.substr(plus + 1);
        rest = rest.substr(0, plus);
        v.build = split_dots(build);
        for (auto id : v.build)
            if (!identifier_chars(id)) return std::nullopt;
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        v.pre = split_dots(rest.substr(dash + 1));
        rest = rest.substr(0, dash);
        for (auto id : v.pre) {
            if (!identifier_chars(id)) return std::nullopt;
            if (all_digits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
        }
    }
    auto core = split_dots(rest);
    if (core.size() != 3) return std::nullopt;
    auto a = core_number(core[0]);
    auto b = core_number(core[1]);
    auto c = core_number(core[2]);
    if (!a || !b || !c) return std::nullopt;
    v.major = *a;
    v.minor = *b;
    v.patch = *c;
    return v;
}

// Numeric identifiers compare by value whatever their length: strip leading zeros, then shorter
// is smaller, then digit by digit.
int compare_numeric(std::string_view a, std::string_view b) {
    auto strip = [](std::string_view s) {
        while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
        return s;
    };
    auto x = strip(a);
    auto y = strip(b);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compare_identifiers(const std::vector<std::string_view>& a,
                        const std::vector<std::string_view>& b, bool length_breaks_numeric_ties) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        bool an = all_digits(a[i]);
        bool bn = all_digits(b[i]);
        int c = 0;
        if (an && bn) {
            c = compare_numeric(a[i], b[i]);
            if (c == 0 && length_breaks_numeric_ties && a[i].size() != b[i].size())
                c = a[i].size() < b[i].size() ? -1 : 1;
        } else if (an != bn) {
            c = an ? -1 : 1;
        } else {
            int r = a[i].compare(b[i]);
            c = r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        if (c != 0) return c;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

int compare(const Version& a, const Version& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
    if (int c = compare_identifiers(a.pre, b.pre, false); c != 0) return c;
    if (a.build.empty() != b.build.empty()) return a.build.empty() ? -1 : 1;
    return compare_identifiers(a.build, b.build, true);
}

}  // namespace

bool version_is_newer(std::optional<std::string_view> candidate, std::string_view baseline) {
    auto base = parse_version(trim(baseline));
    if (!candidate || !base) return false;
    auto cand = parse_version(trim(*candidate));
    if (!cand) return false;
    return compare(*cand, *base) > 0;
}

}  // namespace zq_daemon_contract::startup
