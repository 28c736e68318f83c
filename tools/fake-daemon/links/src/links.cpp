#include "fake_daemon/links.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <cctype>
#include <unordered_set>

namespace fake_daemon {

namespace {

bool white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// People write addresses with letters beyond ASCII ("https://example.com/café"), which a URL
// carries percent-encoded; checked in that form, kept as written.
std::string ascii_form(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether one word of the text is a whole HTTP(S) address with a host.
bool is_http_address(std::string_view word) {
    if (word.size() > kMaxLinkBytes) return false;
    if (!starts_with_nocase(word, "http://") && !starts_with_nocase(word, "https://")) return false;
    auto parsed =
        ascii(word) ? boost::urls::parse_uri(word) : boost::urls::parse_uri(ascii_form(word));
    return parsed && !parsed->encoded_host().empty();
}

}  // namespace

std::vector<std::string> link_urls_of_text(std::string_view text) {
    std::vector<std::string> found;
    std::unordered_set<std::string_view> seen;
    std::size_t at = 0;
    // One pass over the words; the first word that is not an address ends it.
    while (at < text.size()) {
        while (at < text.size() && white_space(text[at])) ++at;
        if (at == text.size()) break;
        auto end = at;
        while (end < text.size() && !white_space(text[end])) ++end;
        const auto word = text.substr(at, end - at);
        if (!is_http_address(word)) return {};
        if (found.size() < kMaxEntryLinks && seen.insert(word).second) found.emplace_back(word);
        at = end;
    }
    return found;
}

std::string link_domain(std::string_view url) {
    auto form = ascii_form(url);
    auto parsed = boost::urls::parse_uri(form);
    if (!parsed) return {};
    std::string host = parsed->host();
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

}  // namespace fake_daemon
