#pragma once
// Which copied texts are links. A text is a link when, trimmed, it consists only of HTTP(S)
// addresses separated by white space (any character Unicode counts as white space, so an
// address never holds one); a sentence that mentions an address is a text, so the
// history shows its words rather than the address alone. The pages show the link view for any
// entry that carries addresses, so the daemon gives them only to texts that are nothing else.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fake_daemon {

// At most this many addresses are listed for one entry (the first ones, each once).
inline constexpr std::size_t kMaxEntryLinks = 64;
// A longer run is not taken for an address (browsers and servers refuse far shorter ones).
inline constexpr std::size_t kMaxLinkBytes = 64 * 1024;

// The addresses of a text that is a link, each once, in the order they first appear; empty for
// any other text. Every byte of the text is looked at no more than a few times, whatever it holds.
std::vector<std::string> link_urls_of_text(std::string_view text);

// The host an address names, lower-cased; empty when it is not an address.
std::string link_domain(std::string_view url);

}  // namespace fake_daemon
