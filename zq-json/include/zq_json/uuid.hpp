#pragma once
// A UUID that travels as text. Reading accepts the four standard forms (32 hexadecimal digits, the
// hyphenated form, the hyphenated form in braces, and the "urn:uuid:" form); writing gives the
// lower-case hyphenated form.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zq_json {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static std::optional<Uuid> parse(std::string_view text);
    std::string to_string() const;
    friend bool operator==(const Uuid&, const Uuid&) = default;
};

}  // namespace zq_json
