#pragma once
// Small renderings for the bridge's log fields.

#include <string>
#include <vector>

namespace zq_daemon_client::ws_bridge {

// ["a", "b"]: a list field as the log shows it.
inline std::string render_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        out += items[i];
        out += '"';
    }
    out += ']';
    return out;
}

}  // namespace zq_daemon_client::ws_bridge
