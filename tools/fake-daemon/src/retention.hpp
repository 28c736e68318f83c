#pragma once
// The local daemon's history clean-up by the settings' retention policy.

#include "routes.hpp"

namespace fake_daemon {

// Removes the entries the policy (`settings.retentionPolicy`) marks for clean-up, through the
// history's own removal, so a kept history follows. Judged: `enabled`, the `byAge` and `byCount`
// rules, `skipPinned` (favourites are pinned: never removed, and not counted towards a count
// limit) and `evaluation`. A rule of another kind is kept in the policy and never matches.
// Returns how many entries it removed.
std::size_t apply_retention(State& state);

}  // namespace fake_daemon
