#include "zq_json/uuid.hpp"

namespace zq_json {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Uuid> from_hex_digits(std::string_view text, bool hyphenated) {
    Uuid out;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        int hi = hex_value(text[i]);
        int lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0 || byte >= 16) return std::nullopt;
        out.bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    if (byte != 16) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    switch (text.size()) {
        case 32:
            return from_hex_digits(text, false);
        case 36:
            return from_hex_digits(text, true);
        case 38:
            if (text.front() != '{' || text.back() != '}') return std::nullopt;
            return from_hex_digits(text.substr(1, 36), true);
        case 45:
            if (text.substr(0, 9) != "urn:uuid:") return std::nullopt;
            return from_hex_digits(text.substr(9), true);
        default:
            return std::nullopt;
    }
}

std::string Uuid::to_string() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

}  // namespace zq_json
