#include "zq_webview/updater/release.hpp"

#include <boost/json.hpp>
#include <charconv>
#include <cstdio>

namespace zq_webview::updater {

namespace json = boost::json;

namespace {

// Reads exactly `width` decimal digits at `pos`.
bool digits(std::string_view text, std::size_t& pos, std::size_t width, int& out) {
    if (pos + width > text.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += width;
    out = value;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

std::optional<std::string> optional_text(const json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) throw std::invalid_argument(std::string(key) + " is not a string");
    return std::string(value->as_string());
}

std::string required_text(const json::object& object, std::string_view key) {
    auto text = optional_text(object, key);
    if (!text || text->empty()) throw std::invalid_argument(std::string(key) + " is missing");
    return *text;
}

}  // namespace

zq::Result<OffsetDateTime, std::string> parse_rfc3339(std::string_view text) {
    auto fail = [&] { return zq::fail("invalid date-time: " + std::string(text)); };
    OffsetDateTime t;
    std::size_t pos = 0;
    if (!digits(text, pos, 4, t.year) || !expect(text, pos, '-') ||
        !digits(text, pos, 2, t.month) || !expect(text, pos, '-') || !digits(text, pos, 2, t.day))
        return fail();
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' '))
        return fail();
    ++pos;
    if (!digits(text, pos, 2, t.hour) || !expect(text, pos, ':') ||
        !digits(text, pos, 2, t.minute) || !expect(text, pos, ':') ||
        !digits(text, pos, 2, t.second))
        return fail();
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t start = pos;
        std::uint32_t nanos = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (pos - start < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(text[pos] - '0');
            ++pos;
        }
        if (pos == start) return fail();
        for (std::size_t n = pos - start; n < 9; ++n) nanos *= 10;
        t.nanosecond = nanos;
    }
    if (pos >= text.size()) return fail();
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int hours = 0;
        int minutes = 0;
        if (!digits(text, pos, 2, hours) || !expect(text, pos, ':') ||
            !digits(text, pos, 2, minutes) || hours > 23 || minutes > 59)
            return fail();
        t.offset_seconds = sign * (hours * 3600 + minutes * 60);
    } else {
        return fail();
    }
    if (pos != text.size()) return fail();
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 60)
        return fail();
    return t;
}

std::string display_text(const OffsetDateTime& t) {
    // Both buffers hold every time parse_rfc3339 accepts, and snprintf cuts short (terminated)
    // anything longer; display text has no failure worth reporting.
    char fraction[16];
    (void)std::snprintf(fraction, sizeof fraction, "%09u", t.nanosecond);
    std::string frac(fraction);
    while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
    int offset = t.offset_seconds < 0 ? -t.offset_seconds : t.offset_seconds;
    char out[96];
    (void)std::snprintf(out, sizeof out, "%04d-%02d-%02d %d:%02d:%02d.%s %c%02d:%02d:%02d", t.year,
                        t.month, t.day, t.hour, t.minute, t.second, frac.c_str(),
                        t.offset_seconds < 0 ? '-' : '+', offset / 3600, offset / 60 % 60,
                        offset % 60);
    return out;
}

zq::Result<Manifest, std::string> parse_manifest(std::string_view text) {
    boost::system::error_code ec;
    auto value = json::parse(text, ec);
    if (ec) return zq::fail("invalid release manifest json: " + ec.message());
    if (!value.is_object())
        return zq::fail(std::string("invalid release manifest json: not an object"));
    try {
        const auto& object = value.as_object();
        Manifest manifest;
        manifest.version = required_text(object, "version");
        manifest.notes = optional_text(object, "notes");
        if (auto date = optional_text(object, "pub_date")) {
            auto parsed = parse_rfc3339(*date);
            if (!parsed) throw std::invalid_argument(parsed.error());
            manifest.pub_date = *parsed;
        }
        const auto* platforms = object.if_contains("platforms");
        if (!platforms || !platforms->is_object())
            throw std::invalid_argument("platforms is missing");
        for (const auto& [target, entry] : platforms->as_object()) {
            if (!entry.is_object())
                throw std::invalid_argument("platform " + std::string(target) +
                                            " is not an object");
            PlatformPackage package{required_text(entry.as_object(), "url"),
                                    required_text(entry.as_object(), "signature")};
            // Packages travel only over verified TLS, whatever the manifest says.
            if (!package.url.starts_with("https://"))
                throw std::invalid_argument("package url of " + std::string(target) +
                                            " is not https");
            manifest.platforms.emplace(std::string(target), std::move(package));
        }
        return manifest;
    } catch (const std::exception& error) {
        return zq::fail("invalid release manifest json: " + std::string(error.what()));
    }
}

std::string_view default_target() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-unknown";
#endif
}

}  // namespace zq_webview::updater
