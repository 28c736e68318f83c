#pragma once
// The local daemon's history clean-up by the settings' retention policy.

#include "routes.hpp"

namespace fake_daemon {

// Removes the entries the policy (`settings.retentionPolicy`) marks for clean-up, through the
// history's own removal, so a kept history follows. Judged: `enabled`, the `byAge` and `byCount`
// rules, `skipPinned` (favourites are pinned: never removed, and not counted towards a count
// limit) and `evaluation`. A rule of another kind is kept in the policy and never matches.
// Returns how many entries it removed.
// Nothing is removed while retention is held (see `hold_retention`).
std::size_t apply_retention(State& state);

// The settings are not the user's (settings.json is refused and its defaults stand in): the
// policy in use becomes the defaults' with `enabled` false, and nothing is removed until a
// settings change alters that policy during this run. Logged once.
void hold_retention(State& state);
// A policy the user changed: retention applies it from now on.
void release_retention(State& state);

}  // namespace fake_daemon
