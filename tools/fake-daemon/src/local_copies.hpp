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
// Adds the copy on top and announces it, unless the encryption session is locked. Returns the id
// of the entry that holds it (a repeat's is its earlier entry's), or nothing when not recorded.
std::optional<std::string> record_local_copy(State& state, const CopiedContent& copy);

}  // namespace fake_daemon
