#pragma once
// The installation's stable device identifier, kept as UUID text in device_id.txt in the app data
// root and created on first start.

#include <filesystem>
#include <string>
#include <string_view>

#include "zq/result.hpp"

namespace zq_platform {

inline constexpr std::string_view kDeviceIdFileName = "device_id.txt";

// This computer's name (its host name), which names the device until the user does; empty when
// it cannot be read.
std::string computer_name();

struct DeviceIdError {
    std::string message;  // what start-up reports, e.g. "invalid device_id UUID in file: <path>"
    std::string cause;    // the underlying file-system or parse error
};

// Loads the identifier (trimmed, returned exactly as stored) or creates a new random one when the
// file is missing or blank. A file holding anything but a UUID is an error and is left alone.
zq::Result<std::string, DeviceIdError> load_or_create_device_id(
    const std::filesystem::path& app_data_root);

// The accepted textual UUID forms: 32 hex digits, optionally hyphenated 8-4-4-4-12, the hyphenated
// form in braces or after "urn:uuid:"; digits in either case.
bool is_uuid_text(std::string_view s);

// A random version-4 UUID (RFC 4122 variant), hyphenated, lower case.
std::string new_random_uuid();

// Trims Unicode white space from both ends of UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace zq_platform
