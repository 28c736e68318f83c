#include "zq_webview/permissions.hpp"

#include <glib.h>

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
// Hidden are the Unicode categories Cc (controls: line breaks, tabs, NUL cut a URL short), Cf
// (format characters: bidirectional marks and overrides, zero-width and invisible characters,
// the byte order mark, the soft hyphen), Zl and Zp (line and paragraph separators), by GLib's
// character tables. A byte that does not start a well-formed sequence is no character at all and
// is left to the handler's own parser; a malformed sequence around a hidden one cannot hide it,
// since every position is looked at.
std::optional<std::pair<char32_t, std::size_t>> hidden_at(std::string_view s, std::size_t i) {
    // GLib's decoder takes a NUL byte for the end of the text; here it is U+0000, a control.
    if (s[i] == '\0') return std::pair{char32_t{0}, std::size_t{1}};
    const auto* start = s.data() + i;
    const auto left = static_cast<gssize>(s.size() - i);
    const gunichar c = g_utf8_get_char_validated(start, left);
    // (gunichar)-1: not UTF-8; (gunichar)-2: cut short.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return std::nullopt;
    switch (g_unichar_type(c)) {
        case G_UNICODE_CONTROL:
        case G_UNICODE_FORMAT:
        case G_UNICODE_LINE_SEPARATOR:
        case G_UNICODE_PARAGRAPH_SEPARATOR:
            break;
        default:
            return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(g_utf8_next_char(start) - start);
    return std::pair{static_cast<char32_t>(c), length};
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
            char escaped[12];  // a backslash, "u" and up to six hexadecimal digits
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
