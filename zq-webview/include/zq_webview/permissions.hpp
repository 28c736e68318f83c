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
    // Matches the allow and deny lists; never a URL holding a hidden character (below).
    bool url_allowed(std::string_view url) const;
};

// Whether `url` holds a character that a URL handler might act on unseen or that changes what a
// person reads: every control (C0, DEL, C1), format character (bidirectional marks, embeddings,
// overrides and isolates, zero-width and other invisible characters) and line or paragraph
// separator.
bool has_hidden_url_characters(std::string_view url);
// `url` with each such character written as \uXXXX, for an error text a person reads.
std::string escape_hidden_url_characters(std::string_view url);

// "*" matches any text, slashes included; "?" one character; everything else literally.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace zq_webview
