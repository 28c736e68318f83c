#pragma once
// The stand-in's one touch of a desktop: when it has an X display, a restored entry is put on the
// CLIPBOARD selection, as the real daemon restores it, so a paste after a restore pastes that
// entry. Without a display (or without X11 at build time) it does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fake_daemon {

// One form of the content a restore offers: the target a paster asks for, the type its answer
// carries, and the bytes (shared by every form that gives the same bytes).
struct ClipboardForm {
    std::string target;
    std::string type;
    std::shared_ptr<const std::string> bytes;
};
using ClipboardOffer = std::vector<ClipboardForm>;

// The text forms pasters ask for (UTF8_STRING, text/plain;charset=utf-8, STRING, TEXT), all
// giving `text`.
void add_text_forms(ClipboardOffer& offer, std::string text);

enum class OfferOutcome {
    Offered,    // the X server made us the owner; pasters now get the offer
    NoDisplay,  // nothing to offer to: no display, or no X11 in this build
    NotOwned,   // the selection could not be taken; whatever was on it stays there
};

// Makes `offer` the CLIPBOARD's content until another client takes it, without waiting on the X
// server: `done` is called once with the outcome, on the owner's thread once the X server has
// answered whether we own it (or at once, for NoDisplay). A newer offer made before this one was
// taken up replaces it (this one is then NotOwned). The selection is served by a thread of its
// own, started on first use. Returns the offer's ticket, for withdraw_clipboard_offer.
std::uint64_t offer_clipboard(ClipboardOffer offer, std::function<void(OfferOutcome)> done);

// Gives up an offer whose outcome has not come: true when it will never take the clipboard (its
// `done` is then never called); false when its claim has already gone to the X server, or its
// outcome is on its way, so that `done` still tells what happened.
bool withdraw_clipboard_offer(std::uint64_t ticket);

// Whether `window` is the one this process offers restored entries from, so that a restore is not
// recorded as a new copy.
bool is_own_clipboard_window(unsigned long window);

// When the stand-in stops while it owns the clipboard: hands the content to a running clipboard
// manager (the desktop's CLIPBOARD_MANAGER / SAVE_TARGETS convention) and waits a bounded time for
// it to take it. Without a manager the content goes with the process. Returns at once when we do
// not own the clipboard.
void hand_clipboard_to_manager();

}  // namespace fake_daemon
