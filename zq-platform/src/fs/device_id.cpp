#include "zq_platform/device_id.hpp"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>
#include <system_error>

#include "zq_platform/app_dirs.hpp"
#include "zq_platform/atomic_write.hpp"
#include "zq_platform/private_files.hpp"
#include "zq_platform/small_file.hpp"

namespace zq_platform {
namespace fs = std::filesystem;

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_simple(std::string_view s) {
    return s.size() == 32 && std::ranges::all_of(s, is_hex);
}

bool is_hyphenated(std::string_view s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool hyphen_slot = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_slot ? s[i] != '-' : !is_hex(s[i])) return false;
    }
    return true;
}

// Length in bytes of a Unicode white-space character at the start (or end) of `s`, 0 if none.
size_t leading_space(std::string_view s) {
    static constexpr std::string_view multi[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    if (s.empty()) return 0;
    char c = s.front();
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (auto m : multi)
        if (s.starts_with(m)) return m.size();
    return 0;
}

size_t trailing_space(std::string_view s) {
    if (s.empty()) return 0;
    char c = s.back();
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (size_t n : {2, 3}) {
        if (s.size() >= n && leading_space(s.substr(s.size() - n)) == n) return n;
    }
    return 0;
}

std::string describe(const std::error_code& ec) {
    return ec.message();
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    while (size_t n = leading_space(text)) text.remove_prefix(n);
    while (size_t n = trailing_space(text)) text.remove_suffix(n);
    return text;
}

bool is_uuid_text(std::string_view s) {
    if (is_simple(s) || is_hyphenated(s)) return true;
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        return is_hyphenated(s.substr(1, 36));
    constexpr std::string_view urn = "urn:uuid:";
    if (s.starts_with(urn)) return is_hyphenated(s.substr(urn.size()));
    return false;
}

std::string new_random_uuid() {
    std::array<unsigned char, 16> bytes{};
    size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<size_t>(n);
    }
    if (filled < bytes.size()) {
        // getrandom is missing only on very old kernels; random_device still reads the OS pool.
        std::random_device rd;
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

zq::Result<std::string, DeviceIdError> load_or_create_device_id(const fs::path& app_data_root) {
    const fs::path path = app_data_root / kDeviceIdFileName;

    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // A FIFO, device or folder in its place, or an oversized file, is a read failure like
        // any other: start-up stops and the file is left for the user to look at.
        auto content = read_small_file(path, kRecordFileLimit);
        if (!content) {
            return zq::fail(DeviceIdError{"read device_id file failed: " + path.string(),
                                          content.error().message()});
        }
        if (!is_valid_utf8(*content)) {
            return zq::fail(DeviceIdError{"read device_id file failed: " + path.string(),
                                          "stream did not contain valid UTF-8"});
        }
        std::string_view trimmed = trim_unicode_space(*content);
        if (!trimmed.empty()) {
            if (!is_uuid_text(trimmed)) {
                return zq::fail(DeviceIdError{"invalid device_id UUID in file: " + path.string(),
                                              "invalid UUID text"});
            }
            return std::string(trimmed);
        }
    }

    std::error_code ec;
    std::string id = new_random_uuid();
    ec = create_private_folders(app_data_root);
    if (ec) {
        return zq::fail(
            DeviceIdError{"create config dir failed: " + app_data_root.string(), describe(ec)});
    }
    auto written =
        write_file_atomically(path, id, AtomicWriteOptions{.direct_write_fallback = true});
    if (!written) {
        const auto& e = written.error();
        switch (e.stage) {
            case AtomicWriteStage::write_temporary:
                return zq::fail(DeviceIdError{"write temp device_id failed: " + e.path.string(),
                                              describe(e.error)});
            case AtomicWriteStage::rename:
            case AtomicWriteStage::direct_write:
                return zq::fail(DeviceIdError{"direct write device_id failed after rename error (" +
                                                  describe(e.rename_error) + "): " + path.string(),
                                              describe(e.error)});
        }
    }
    return id;
}

std::string computer_name() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace zq_platform
