#include "fake_daemon/links.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <cctype>
#include <unordered_set>

namespace fake_daemon {

namespace {

// The length in bytes of the white-space character (Unicode's White_Space property) that starts
// at `at`, or 0. Texts in Japanese and Chinese separate words with U+3000, and line and paragraph
// separators end words as a line break does. Looks at three bytes at most; a lead byte never
// occurs inside another character's UTF-8 form, so no match starts in the middle of one.
std::size_t white_space_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto lead = byte(0);
    if (lead == ' ' || (lead >= '\t' && lead <= '\r')) return 1;          // U+0009-000D, U+0020
    if (lead == 0xC2) return byte(1) == 0x85 || byte(1) == 0xA0 ? 2 : 0;  // U+0085, U+00A0
    if (lead == 0xE1) return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;  // U+1680
    if (lead == 0xE3) return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;  // U+3000
    if (lead != 0xE2) return 0;
    const auto second = byte(1);
    const auto third = byte(2);
    if (second == 0x80) {
        // U+2000-200A, U+2028, U+2029, U+202F
        return (third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF
                   ? 3
                   : 0;
    }
    return second == 0x81 && third == 0x9F ? 3 : 0;  // U+205F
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
        for (std::size_t space; at < text.size() && (space = white_space_at(text, at)) != 0;)
            at += space;
        if (at == text.size()) break;
        auto end = at;
        while (end < text.size() && white_space_at(text, end) == 0) ++end;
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
