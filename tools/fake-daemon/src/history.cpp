#include "history.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fake_daemon/links.hpp>
#include <zq/utf8.hpp>

#include "persistence.hpp"
#include "retention.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

std::string text_of(const json::object& record, std::string_view key) {
    auto* value = record.if_contains(key);
    return value && value->is_string() ? std::string(value->as_string()) : std::string();
}

json::array array_of(const json::object& record, std::string_view key) {
    auto* value = record.if_contains(key);
    return value && value->is_array() ? value->as_array() : json::array();
}

std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// The first `limit` code points of a UTF-8 text.
std::string prefix_code_points(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == limit) break;
            ++count;
        }
    }
    return std::string(text.substr(0, i));
}

std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            try {
                out.push_back(
                    static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
                i += 2;
                continue;
            } catch (...) {
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

struct FileLine {
    std::string name;
    std::string path;
};

std::vector<FileLine> file_lines(const std::string& uri_list) {
    std::vector<FileLine> out;
    std::size_t start = 0;
    while (start <= uri_list.size()) {
        auto end = uri_list.find('\n', start);
        if (end == std::string::npos) end = uri_list.size();
        std::string line = uri_list.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) {
            auto query = line.find('?');
            std::string bare = line.substr(0, query);
            while (!bare.empty() && bare.back() == '/') bare.pop_back();
            auto slash = bare.rfind('/');
            FileLine file{percent_decode(bare.substr(slash == std::string::npos ? 0 : slash + 1)),
                          ""};
            if (line.rfind("file://", 0) == 0) file.path = percent_decode(line.substr(7));
            out.push_back(std::move(file));
        }
        start = end + 1;
    }
    return out;
}

std::string extension_of(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext;
}

std::string mime_of(const json::object& record) {
    auto kind = text_of(record, "kind");
    if (kind == "image")
        return text_of(record, "mimeType").empty() ? "image/png" : text_of(record, "mimeType");
    if (kind == "file") return "text/uri-list";
    if (kind == "html") return "text/html";
    return "text/plain";
}

bool is_whole_number(const json::value& value) {
    return value.is_int64() || (value.is_uint64() && value.as_uint64() <= INT64_MAX);
}

// Why a kept record cannot be served as it stands, or nothing. Members an older build did not
// write may be absent (they take their defaults); what identifies an entry and its content may
// not, and no member may have another type than the one the routes read.
std::string entry_fault(const json::object& record) {
    auto* kind = record.if_contains("kind");
    if (!kind) return "its kind is missing";
    if (!kind->is_string()) return "its kind is not a text";
    static constexpr std::array<std::string_view, 5> kKinds{"text", "html", "image", "file",
                                                            "other"};
    if (std::ranges::find(kKinds, std::string_view(kind->as_string())) == kKinds.end())
        return "its kind is unknown";
    auto* text = record.if_contains("text");
    if (!text && kind->as_string() != "image") return "its text is missing";
    auto* active = record.if_contains("activeTime");
    if (!active) return "its activeTime is missing";
    if (!is_whole_number(*active)) return "its activeTime is not a whole number";
    struct Member {
        std::string_view name;
        bool (*fits)(const json::value&);
    };
    static const auto string = [](const json::value& v) { return v.is_string(); };
    static const auto string_or_null = [](const json::value& v) {
        return v.is_string() || v.is_null();
    };
    static const auto boolean = [](const json::value& v) { return v.is_bool(); };
    static const auto whole = [](const json::value& v) { return is_whole_number(v); };
    static const auto number = [](const json::value& v) { return v.is_number(); };
    static const auto number_or_null = [](const json::value& v) {
        return v.is_number() || v.is_null();
    };
    static const auto texts = [](const json::value& v) {
        return v.is_array() && std::ranges::all_of(v.as_array(), [](const json::value& i) {
                   return i.is_string();
               });
    };
    static const auto numbers = [](const json::value& v) {
        return v.is_array() && std::ranges::all_of(v.as_array(), [](const json::value& i) {
                   return i.is_number();
               });
    };
    static const auto object = [](const json::value& v) { return v.is_object(); };
    static const std::array<Member, 19> kMembers{{{"text", string},
                                                  {"origin", string},
                                                  {"sourceDevice", string_or_null},
                                                  {"capturedAt", whole},
                                                  {"isFavorited", boolean},
                                                  {"tags", texts},
                                                  {"customTags", texts},
                                                  {"linkUrls", texts},
                                                  {"linkDomains", texts},
                                                  {"fileSizes", numbers},
                                                  {"isDirectory", boolean},
                                                  {"imageWidth", number_or_null},
                                                  {"imageHeight", number_or_null},
                                                  {"payloadState", string},
                                                  {"sizeBytes", number},
                                                  {"mimeType", string},
                                                  {"imageData", string},
                                                  {"delivery", object},
                                                  {"resource", string}}};
    for (const auto& [name, fits] : kMembers)
        if (auto* value = record.if_contains(name); value && !fits(*value))
            return "its " + std::string(name) + " has the wrong type";
    return {};
}

// The size of the bytes a Base64 text holds.
std::size_t base64_decoded_size(std::string_view text) {
    std::size_t digits = 0;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/') ++digits;
    return digits * 3 / 4;
}

// Before an image record is kept: its size, which memory keeps once its data is left to the store.
void note_payload_size(json::object& record) {
    auto* data = record.if_contains("imageData");
    auto* size = record.if_contains("sizeBytes");
    if (data && data->is_string() && !(size && size->is_number()))
        record["sizeBytes"] = base64_decoded_size(data->as_string());
}

// Once the store keeps a record, memory needs none of its payload.
void drop_payload(json::object& record) {
    record.erase("imageData");
}

bool carries_links(std::string_view kind) {
    return kind != "file" && kind != "image";
}

// The tags derived from the content: those the record names, and "link" for text that carries
// an address.
json::array content_tags(const json::object& record) {
    json::array tags = array_of(record, "tags");
    auto has = [&](std::string_view tag) {
        return std::ranges::any_of(tags, [&](const json::value& item) {
            return item.is_string() && item.as_string() == tag;
        });
    };
    if (carries_links(text_of(record, "kind")) && !array_of(record, "linkUrls").empty() &&
        !has("link"))
        tags.push_back("link");
    return tags;
}

}  // namespace

StoredEntry decode_stored_entry(std::string_view id, std::string text) {
    StoredEntry out;
    if (!zq::is_valid_utf8(text)) {
        text = zq::to_valid_utf8(std::move(text));
        out.repaired = true;
    }
    boost::system::error_code ec;
    auto parsed = json::parse(text, ec);
    if (ec) {
        out.fault = "its record is not readable (" + ec.message() + ")";
        return out;
    }
    if (!parsed.is_object()) {
        out.fault = "its record is not a JSON object";
        return out;
    }
    auto& record = parsed.as_object();
    if (out.fault = entry_fault(record); !out.fault.empty()) return out;
    // The row's key is the entry's id: it is what later changes and deletions name.
    record["id"] = id;
    // Links are judged again by today's rule: older builds listed the addresses inside any
    // sentence, and the pages then showed the address alone.
    record.erase("linkUrls");
    record.erase("linkDomains");
    if (auto* tags = record.if_contains("tags"); tags && tags->is_array()) {
        auto& list = tags->as_array();
        list.erase(std::remove(list.begin(), list.end(), json::value("link")), list.end());
    }
    auto active = record.at("activeTime").to_number<std::int64_t>();
    out.record = normalise_entry(std::move(record), active);
    return out;
}

std::string entry_image_data(State& state, const json::object& record) {
    if (auto* data = record.if_contains("imageData"); data && data->is_string())
        return std::string(data->as_string());
    if (!state.store) return {};
    return state.store->stored_member(text_of(record, "id"), "imageData").value_or("");
}

json::array& history_entries(State& state) {
    auto& value = state.area("clipboard.entries");
    if (!value.is_array()) value = json::array();
    return value.as_array();
}

json::object* find_entry(State& state, std::string_view id) {
    for (auto& item : history_entries(state))
        if (item.is_object() && text_of(item.as_object(), "id") == id) return &item.as_object();
    return nullptr;
}

json::object normalise_entry(json::object record, std::int64_t now) {
    auto fill = [&](std::string_view key, json::value value) {
        if (!record.contains(key)) record[key] = std::move(value);
    };
    fill("id", json::value(random_hex(8)));
    fill("kind", "text");
    fill("text", "");
    fill("origin", "local");
    fill("sourceDevice", nullptr);
    fill("activeTime", now);
    fill("capturedAt", record["activeTime"]);
    fill("isFavorited", false);
    fill("tags", json::array());
    if (!record.contains("linkUrls")) {
        json::array urls;
        if (carries_links(text_of(record, "kind")))
            for (auto& url : link_urls_of_text(text_of(record, "text")))
                urls.push_back(json::value(url));
        record["linkUrls"] = std::move(urls);
    }
    if (!record.contains("linkDomains")) {
        // One domain for each address, in the same order, as the pages pair them.
        json::array domains;
        for (const auto& url : array_of(record, "linkUrls"))
            domains.push_back(
                json::value(url.is_string() ? link_domain(url.as_string()) : std::string()));
        record["linkDomains"] = std::move(domains);
    }
    fill("fileSizes", json::array());
    fill("isDirectory", false);
    fill("imageWidth", nullptr);
    fill("imageHeight", nullptr);
    fill("payloadState", "Available");
    return record;
}

json::object entry_dto(const json::object& record) {
    auto kind = text_of(record, "kind");
    auto text = text_of(record, "text");
    json::object dto;
    dto["id"] = record.at("id");
    dto["contentType"] = kind == "html" ? "rich_text" : kind;
    dto["preview"] = kind == "image"  ? std::string()
                     : kind == "file" ? text
                                      : prefix_code_points(text, 200);
    dto["hasDetail"] = (kind == "text" || kind == "html") && code_points(text) > 200;
    auto* size = record.if_contains("sizeBytes");
    dto["sizeBytes"] = size && size->is_number() ? *size : json::value(text.size());
    dto["capturedAt"] = record.at("capturedAt");
    dto["updatedAt"] = record.at("activeTime");
    dto["activeTime"] = record.at("activeTime");
    dto["thumbnailUrl"] = nullptr;
    dto["isEncrypted"] = false;
    dto["isFavorited"] = record.at("isFavorited");
    dto["fileTransferStatus"] = nullptr;
    dto["fileTransferReason"] = nullptr;
    dto["contentTags"] = content_tags(record);
    dto["linkUrls"] = array_of(record, "linkUrls");
    dto["linkDomains"] = array_of(record, "linkDomains");
    dto["fileSizes"] = array_of(record, "fileSizes");
    dto["isDirectory"] = record.at("isDirectory");
    dto["imageWidth"] = record.at("imageWidth");
    dto["imageHeight"] = record.at("imageHeight");
    dto["payloadState"] = record.at("payloadState");
    return dto;
}

json::object search_hit(const json::object& record) {
    auto kind = text_of(record, "kind");
    auto text = text_of(record, "text");
    json::object hit;
    hit["entryId"] = record.at("id");
    hit["contentType"] = kind;
    hit["activeTimeMs"] = record.at("activeTime");
    json::array tags = content_tags(record);
    for (const auto& custom : array_of(record, "customTags")) tags.push_back(custom);
    if (record.at("isFavorited").as_bool()) tags.push_back("favorited");
    if (kind == "image") tags.push_back("image");
    if (record.at("isDirectory").as_bool()) tags.push_back("directory");
    hit["tags"] = std::move(tags);
    const bool textual = kind == "text" || kind == "html";
    hit["textPreview"] =
        textual ? json::value(prefix_code_points(text, 200)) : json::value(nullptr);
    hit["charCount"] = textual ? json::value(code_points(text)) : json::value(nullptr);
    hit["mimeType"] = mime_of(record);
    json::array names;
    json::array paths;
    json::array extensions;
    if (kind == "file")
        for (const auto& file : file_lines(text)) {
            names.push_back(json::value(file.name));
            if (!file.path.empty()) paths.push_back(json::value(file.path));
            if (auto ext = extension_of(file.name); !ext.empty())
                extensions.push_back(json::value(ext));
        }
    hit["fileNames"] = std::move(names);
    hit["filePaths"] = std::move(paths);
    hit["fileExtensions"] = std::move(extensions);
    hit["linkUrls"] = array_of(record, "linkUrls");
    hit["sourceDevice"] = record.at("sourceDevice");
    hit["payloadState"] = record.at("payloadState");
    return hit;
}

bool encryption_locked(State& state) {
    auto& value = state.area("encryption.state");
    if (!value.is_object()) return false;
    auto& object = value.as_object();
    auto* initialized = object.if_contains("initialized");
    auto* ready = object.if_contains("sessionReady");
    return initialized && initialized->is_bool() && initialized->as_bool() &&
           !(ready && ready->is_bool() && ready->as_bool());
}

void add_entry_on_top(State& state, json::object record) {
    auto id = text_of(record, "id");
    auto& all = history_entries(state);
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const json::value& item) {
                                 return item.is_object() && text_of(item.as_object(), "id") == id;
                             }),
              all.end());
    if (state.store) {
        note_payload_size(record);
        if (state.store->put_top(record)) drop_payload(record);
    }
    all.insert(all.begin(), std::move(record));
}

std::string record_new_entry(State& state, json::object record, std::string_view origin,
                             std::optional<json::value> attempt_id) {
    record["origin"] = origin;
    record = normalise_entry(std::move(record), now_ms());
    auto id = text_of(record, "id");
    json::object payload{
        {"entryId", id}, {"preview", entry_dto(record).at("preview")}, {"origin", origin}};
    if (attempt_id) payload["attemptId"] = *attempt_id;
    add_entry_on_top(state, std::move(record));
    push_event(state, "clipboard", "clipboard.new_content", std::move(payload));
    // The local daemon keeps its history to the retention policy.
    if (state.store) apply_retention(state);
    return id;
}

std::optional<std::string> float_repeated_entry(State& state, const json::object& record) {
    // An entry whose payload is lost is not brought back: the copy is recorded anew, with its
    // bytes.
    // A kept image's bytes live in the store, not in memory: only an entry of the same size is
    // worth reading back to compare.
    const auto image = text_of(record, "imageData");
    const auto image_size = base64_decoded_size(image);
    auto same = [&](const json::object& entry) {
        if (text_of(entry, "payloadState") == "Lost" ||
            text_of(entry, "kind") != text_of(record, "kind") ||
            text_of(entry, "text") != text_of(record, "text"))
            return false;
        if (image.empty()) return true;  // text and file lists are whole in memory
        auto* size = entry.if_contains("sizeBytes");
        if (size && size->is_number() &&
            size->to_number<double>() != static_cast<double>(image_size))
            return false;
        return entry_image_data(state, entry) == image;
    };
    json::object* found = nullptr;
    for (auto& item : history_entries(state))
        if (item.is_object() && same(item.as_object())) {
            found = &item.as_object();
            break;
        }
    if (!found) return std::nullopt;
    // The entry keeps its id, its first capture time and its favourite; only its place and its
    // active time say it was copied again.
    auto now = now_ms();
    json::object floated = normalise_entry(*found, now);
    floated["activeTime"] = now;
    auto id = text_of(floated, "id");
    json::object payload{
        {"entryId", id}, {"preview", entry_dto(floated).at("preview")}, {"origin", "local"}};
    add_entry_on_top(state, std::move(floated));
    push_event(state, "clipboard", "clipboard.new_content", std::move(payload));
    return id;
}

void append_entry(State& state, json::object record) {
    if (state.store) {
        note_payload_size(record);
        if (state.store->put_bottom(record)) drop_payload(record);
    }
    history_entries(state).push_back(std::move(record));
}

void entry_changed(State& state, const json::object& record) {
    if (state.store) state.store->update(record);
}

void entry_removed(State& state, std::string_view id) {
    if (state.store) state.store->remove(id);
}

void entries_removed(State& state, const std::vector<std::string>& ids) {
    if (state.store) state.store->remove(ids);
}

void history_cleared(State& state) {
    if (state.store) state.store->clear();
}

void history_replaced(State& state) {
    if (!state.store) return;
    auto& all = history_entries(state);
    for (auto& item : all)
        if (item.is_object()) note_payload_size(item.as_object());
    if (!state.store->replace_all(all)) return;
    for (auto& item : all) {
        // Only records with an id were kept.
        const auto* id = item.is_object() ? item.as_object().if_contains("id") : nullptr;
        if (id && id->is_string()) drop_payload(item.as_object());
    }
}

void push_event(State& state, std::string_view topic, std::string_view type, json::value payload) {
    json::object frame{
        {"topic", topic}, {"type", type}, {"ts", now_ms()}, {"payload", std::move(payload)}};
    if (state.push_ws) state.push_ws(json::serialize(frame));
}

}  // namespace fake_daemon
