#include "zq_webview/permissions.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace zq_webview {

bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative matcher with single-star backtracking: linear in practice, no recursion.
    size_t p = 0;
    size_t t = 0;
    size_t star = std::string_view::npos;
    size_t mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool PermissionTable::allows(std::string_view key, std::string_view window,
                             std::string_view webview, bool local_origin) const {
    auto it = allowed.find(std::string(key));
    if (it == allowed.end()) return false;
    for (const auto& grant : it->second) {
        if (grant.local_only && !local_origin) continue;
        for (const auto& pattern : grant.windows)
            if (glob_match(pattern, window)) return true;
        for (const auto& pattern : grant.webviews)
            if (glob_match(pattern, webview)) return true;
    }
    return false;
}

namespace {

// The code point of the hidden character that starts at `i` and its length in bytes, or none.
// Matching the UTF-8 byte patterns directly needs no decoder, and a malformed sequence around
// them cannot hide one.
std::optional<std::pair<char32_t, std::size_t>> hidden_at(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) {
        return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u;
    };
    const unsigned c = b(i);
    if (c < 0x20 || c == 0x7F) return std::pair{char32_t(c), std::size_t{1}};
    if (c == 0xC2 && b(i + 1) >= 0x80 && b(i + 1) <= 0x9F)
        return std::pair{char32_t(b(i + 1)), std::size_t{2}};
    if (c == 0xE2 && i + 2 < s.size()) {
        const char32_t cp = 0x2000 | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
        if ((b(i + 1) & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80) return std::nullopt;
        if (cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
            (cp >= 0x2066 && cp <= 0x2069))
            return std::pair{cp, std::size_t{3}};
    }
    return std::nullopt;
}

}  // namespace

bool has_hidden_url_characters(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i)
        if (hidden_at(url, i)) return true;
    return false;
}

std::string escape_hidden_url_characters(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size();) {
        if (auto hidden = hidden_at(url, i)) {
            char escaped[8];
            static_cast<void>(std::snprintf(escaped, sizeof escaped, "\\u%04X",
                                            static_cast<unsigned>(hidden->first)));
            out += escaped;
            i += hidden->second;
        } else {
            out.push_back(url[i++]);
        }
    }
    return out;
}

bool PermissionTable::url_allowed(std::string_view url) const {
    if (has_hidden_url_characters(url)) return false;
    const auto matches = [url](const std::string& pattern) { return glob_match(pattern, url); };
    return std::ranges::none_of(opener_deny, matches) && std::ranges::any_of(opener_allow, matches);
}

}  // namespace zq_webview
