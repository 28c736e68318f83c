#pragma once
// Which window may call which facility command of the framework ("plugin:window|hide", …).
// The shell's own commands are not in the table: they are checked, where needed, by the command.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zq_webview {

struct PermissionGrant {
    std::vector<std::string> windows;   // glob patterns of window labels
    std::vector<std::string> webviews;  // glob patterns of webview labels
    bool local_only = true;             // the calling page must be served by the application
};

struct PermissionTable {
    std::map<std::string, std::vector<PermissionGrant>> allowed;  // sorted by command key
    std::vector<std::string> opener_allow;                        // URL glob patterns
    std::vector<std::string> opener_deny;

    bool allows(std::string_view key, std::string_view window, std::string_view webview,
                bool local_origin) const;
    bool url_allowed(std::string_view url) const;
};

// "*" matches any text, slashes included; "?" one character; everything else literally.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace zq_webview
