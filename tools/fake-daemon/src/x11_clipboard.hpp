#pragma once
// The stand-in's one touch of a desktop: when it has an X display, a restored entry's text is
// put on the CLIPBOARD selection, as the real daemon restores it, so a paste after a restore
// pastes that entry. Without a display (or without X11 at build time) it does nothing.

#include <string>

namespace fake_daemon {

// Offers `text` as the CLIPBOARD selection's owner until another client takes it. Safe to call
// from any thread; the selection is served by a thread of its own, started on first use.
void offer_clipboard_text(std::string text);

// Whether `window` is the one this process offers restored entries from, so that a restore is not
// recorded as a new copy.
bool is_own_clipboard_window(unsigned long window);

}  // namespace fake_daemon
