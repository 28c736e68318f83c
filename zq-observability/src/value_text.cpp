#include "value_text.hpp"

#include <charconv>
#include <cmath>
#include <zq/utf8.hpp>

namespace zq_observability::detail {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

void append_u128(UInt128 v, std::string& out) {
    char digits[40];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    while (n > 0) out += digits[--n];
}

void append_i128(Int128 v, std::string& out) {
    if (v < 0) {
        out += '-';
        // Negate in unsigned arithmetic so the most negative value does not overflow.
        append_u128(UInt128(0) - static_cast<UInt128>(v), out);
    } else {
        append_u128(static_cast<UInt128>(v), out);
    }
}

template <class T>
void append_integer(T v, std::string& out) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Shortest round-trip text, always recognisable as a float ("1.0", "2.5e-7").
void append_finite_double(double v, std::string& out) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view text(buf, static_cast<size_t>(end - buf));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void append_bytes_text(std::span<const std::uint8_t> bytes, std::string& out) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '[';
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out += ' ';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0x0F];
    }
    out += ']';
}

}  // namespace

void append_json_string(std::string_view text, std::string& out) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Copy the run of characters that need no escaping in one go.
        const auto* run = p;
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end) break;
        unsigned char c = *p;
        if (c >= 0x80) {
            if (size_t n = zq::utf8_sequence_length(p, end)) {
                out.append(reinterpret_cast<const char*>(p), n);
                p += n;
            } else {
                out += "\xEF\xBF\xBD";
                ++p;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0x0F]};
                out.append(escaped, sizeof escaped);
            }
        }
        ++p;
    }
    out += '"';
}

void append_event_value(const Value& value, std::string& out) {
    std::visit(Overloaded{
                   [&](double v) {
                       if (std::isfinite(v)) {
                           append_finite_double(v, out);
                       } else {
                           out += "null";
                       }
                   },
                   [&](std::int64_t v) { append_integer(v, out); },
                   [&](std::uint64_t v) { append_integer(v, out); },
                   [&](Int128 v) {
                       out += '"';
                       append_i128(v, out);
                       out += '"';
                   },
                   [&](UInt128 v) {
                       out += '"';
                       append_u128(v, out);
                       out += '"';
                   },
                   [&](bool v) { out += v ? "true" : "false"; },
                   [&](std::string_view v) { append_json_string(v, out); },
                   [&](Bytes v) {
                       out += '"';
                       append_bytes_text(v.data, out);
                       out += '"';
                   },
                   [&](const std::error_code& v) { append_json_string(v.message(), out); },
                   [&](const std::exception* v) { append_json_string(v->what(), out); },
                   [&](ErrorText v) { append_json_string(v.text, out); },
                   [&](const std::filesystem::path* v) { append_json_string(v->native(), out); },
                   [&](DebugText v) { append_json_string(v.text, out); },
               },
               value.storage());
}

void append_span_value(const Value& value, std::string& out) {
    // Booleans, 64-bit numbers and text keep their JSON types; everything else already becomes
    // its descriptive text, so spans and events share one encoding.
    append_event_value(value, out);
}

}  // namespace zq_observability::detail
