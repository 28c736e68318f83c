#include "local_copies.hpp"

#include <sys/stat.h>

#include <zq/base64.hpp>
#include <zq/utf8.hpp>

#include "history.hpp"
#include "log.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A PNG's width and height from its header chunk, which must come first.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(std::string_view bytes) {
    constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || !bytes.starts_with(signature) || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    return std::pair{big_endian(bytes, 16), big_endian(bytes, 20)};
}

}  // namespace

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<json::object> local_copy_record(const CopiedContent& copy) {
    json::object record;
    switch (copy.kind) {
        case CopiedContent::Kind::Text:
            // Some applications offer text in their own legacy encoding under the UTF-8 names;
            // such bytes would make the history unservable, so they are mended here.
            record["kind"] = "text";
            record["text"] = zq::to_valid_utf8(copy.bytes);
            break;
        case CopiedContent::Kind::Image: {
            auto size = png_size(copy.bytes);
            if (!size) return std::nullopt;
            record["kind"] = "image";
            record["mimeType"] = copy.mime_type;
            record["imageData"] = zq::base64_encode(copy.bytes);
            record["imageWidth"] = size->first;
            record["imageHeight"] = size->second;
            record["sizeBytes"] = copy.bytes.size();
            break;
        }
        case CopiedContent::Kind::Files: {
            // One URI a line; "#" lines are comments (RFC 2483).
            std::string uris;
            json::array sizes;
            bool directory = false;
            std::size_t start = 0;
            while (start < copy.bytes.size()) {
                auto end = copy.bytes.find('\n', start);
                if (end == std::string::npos) end = copy.bytes.size();
                std::string line = copy.bytes.substr(start, end - start);
                start = end + 1;
                while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
                    line.pop_back();
                if (line.empty() || line.front() == '#') continue;
                if (!uris.empty()) uris += '\n';
                uris += line;
                struct stat info {};
                std::uint64_t bytes = 0;
                if (line.starts_with("file://") &&
                    ::stat(percent_decoded(line.substr(7)).c_str(), &info) == 0) {
                    if (S_ISDIR(info.st_mode))
                        directory = true;
                    else
                        bytes = static_cast<std::uint64_t>(info.st_size);
                }
                sizes.push_back(bytes);
            }
            if (uris.empty()) return std::nullopt;
            record["kind"] = "file";
            record["text"] = zq::to_valid_utf8(std::move(uris));
            record["fileSizes"] = std::move(sizes);
            record["isDirectory"] = directory;
            break;
        }
    }
    return record;
}

PreparedCopy prepare_local_copy(const CopiedContent& copy) {
    PreparedCopy out{local_copy_record(copy), copy.mime_type,
                     copy.kind != CopiedContent::Kind::Image && !zq::is_valid_utf8(copy.bytes)};
    if (!out.record) return out;
    auto& record = *out.record;
    note_payload_facts(record);
    if (const auto* text = record.if_contains("text"); text && text->is_string())
        for (auto& [key, value] : judged_links(record.at("kind").as_string(), text->as_string()))
            record[key] = std::move(value);
    return out;
}

std::optional<std::string> record_local_copy(State& state, PreparedCopy copy) {
    // Nothing is recorded while the session is locked.
    if (encryption_locked(state)) return std::nullopt;
    if (!copy.record) {
        log_line("skipped a copy that could not be read as " + copy.mime_type);
        return std::nullopt;
    }
    if (copy.mended)
        log_line("a copy offered as " + copy.mime_type +
                 " was not valid UTF-8; its invalid bytes are kept as U+FFFD");
    if (auto repeated = float_repeated_entry(state, *copy.record)) return repeated;
    return record_new_entry(state, std::move(*copy.record), "local");
}

}  // namespace fake_daemon
