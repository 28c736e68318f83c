#include "zq_webview/permissions.hpp"

#include <algorithm>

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

bool PermissionTable::url_allowed(std::string_view url) const {
    const auto matches = [url](const std::string& pattern) { return glob_match(pattern, url); };
    return std::ranges::none_of(opener_deny, matches) && std::ranges::any_of(opener_allow, matches);
}

}  // namespace zq_webview
