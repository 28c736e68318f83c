#pragma once
// What a release server publishes per channel, and what a found release carries through the
// check, the download and the installation.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>

namespace zq_webview::updater {

// A date-time with a UTC offset, as a manifest states a release's date (RFC 3339).
struct OffsetDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::uint32_t nanosecond = 0;
    int offset_seconds = 0;  // east of UTC

    friend bool operator==(const OffsetDateTime&, const OffsetDateTime&) = default;
};

zq::Result<OffsetDateTime, std::string> parse_rfc3339(std::string_view text);

// The display form the pages show: "2025-01-15 8:30:00.0 +00:00:00" (hour without a leading
// zero, the fraction without trailing zeros but at least one digit, the offset with seconds).
std::string display_text(const OffsetDateTime& time);

// One platform's package in a manifest.
struct PlatformPackage {
    std::string url;
    // The base64 text of the package's .minisig file.
    std::string signature;
};

// A release manifest: {"version", "notes"?, "pub_date"?, "platforms": {target: {url, signature}}}.
struct Manifest {
    std::string version;
    std::optional<std::string> notes;
    std::optional<OffsetDateTime> pub_date;
    std::map<std::string, PlatformPackage, std::less<>> platforms;
};

// Strict: anything malformed, or a non-https package address, fails with a text naming the JSON.
zq::Result<Manifest, std::string> parse_manifest(std::string_view text);

// A found release: newer than the running version and with a package for this platform.
struct Release {
    std::string version;
    std::string current_version;
    std::optional<std::string> body;
    std::optional<OffsetDateTime> date;
    std::string target;
    std::string download_url;
    std::string signature;
};

// This build's platform key in the manifests.
std::string_view default_target();

}  // namespace zq_webview::updater
