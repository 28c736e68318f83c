#pragma once
// What this machine's user copied, turned into history entries as the daemon records them.

#include <optional>
#include <string>
#include <string_view>

#include "routes.hpp"
#include "x11_capture.hpp"

namespace fake_daemon {

class State;

// The bytes a percent-encoded URI part stands for; a '%' not followed by two hex digits stays.
std::string percent_decoded(std::string_view text);

// The entry record for a copy; nullopt when the content is not what its type says.
std::optional<json::object> local_copy_record(const CopiedContent& copy);

// A copy made ready to record: its record with what memory keeps of its content and, for a text,
// its links. Making it needs no state, so it is done on the thread that read the copy rather
// than on the one that answers requests, which a 32 MiB copy would hold.
struct PreparedCopy {
    std::optional<json::object> record;  // nothing when the content is not what its type says
    std::string mime_type;
    bool mended = false;  // text that was not UTF-8 had its invalid bytes replaced
};
PreparedCopy prepare_local_copy(const CopiedContent& copy);
// Adds the copy on top (or brings an entry of the same content back on top) and announces it,
// unless the encryption session is locked. Returns the id of the entry that holds it (a repeat's
// is its earlier entry's), or nothing when not recorded.
std::optional<std::string> record_local_copy(State& state, PreparedCopy copy);

}  // namespace fake_daemon
