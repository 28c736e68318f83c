#include "history.hpp"

#include <openssl/evp.h>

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

// A text member without copying it (payloads run to 32 MiB).
std::string_view view_of(const json::object& record, std::string_view key) {
    auto* value = record.if_contains(key);
    return value && value->is_string() ? std::string_view(value->as_string()) : std::string_view();
}

std::size_t whole_of(const json::object& record, std::string_view key) {
    auto* value = record.if_contains(key);
    return value && value->is_number() ? value->to_number<std::size_t>() : 0;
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

std::vector<FileLine> file_lines(std::string_view uri_list) {
    std::vector<FileLine> out;
    std::size_t start = 0;
    while (start <= uri_list.size()) {
        auto end = uri_list.find('\n', start);
        if (end == std::string::npos) end = uri_list.size();
        std::string line(uri_list.substr(start, end - start));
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
std::string entry_fault(const json::object& record, bool payload_stored) {
    auto* kind = record.if_contains("kind");
    if (!kind) return "its kind is missing";
    if (!kind->is_string()) return "its kind is not a text";
    static constexpr std::array<std::string_view, 5> kKinds{"text", "html", "image", "file",
                                                            "other"};
    if (std::ranges::find(kKinds, std::string_view(kind->as_string())) == kKinds.end())
        return "its kind is unknown";
    auto* text = record.if_contains("text");
    // A text kept apart in the store is described by what memory keeps of it.
    if (!text && kind->as_string() != "image" &&
        !(payload_stored && record.contains("payloadSize")))
        return "its text is missing";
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
    static const std::array<Member, 23> kMembers{{{"text", string},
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
                                                  {"resource", string},
                                                  {"payloadSize", whole},
                                                  {"payloadDigest", string},
                                                  {"textPreview", string},
                                                  {"charCount", whole}}};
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

// The SHA-256 of a payload, in hex: with its size, what tells two payloads apart without
// comparing their bytes.
std::string digest_of(std::string_view payload) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(payload.data(), payload.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

// Once the store keeps a record, memory needs none of its payload.
void drop_payload(json::object& record) {
    record.erase(payload_member(record));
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

// One domain for each address, in the same order, as the pages pair them.
json::array domains_of(const json::object& record) {
    json::array domains;
    for (const auto& url : array_of(record, "linkUrls"))
        domains.push_back(
            json::value(url.is_string() ? link_domain(url.as_string()) : std::string()));
    return domains;
}

// What memory keeps of a text, else the text itself (as in tests).
std::string text_preview(const json::object& record) {
    if (auto* preview = record.if_contains("textPreview"); preview && preview->is_string())
        return std::string(preview->as_string());
    return prefix_code_points(view_of(record, "text"), 200);
}

std::size_t char_count(const json::object& record) {
    if (auto* count = record.if_contains("charCount"); count && count->is_number())
        return count->to_number<std::size_t>();
    return code_points(view_of(record, "text"));
}

void add_file_lists(json::object& hit, std::string_view uri_list) {
    json::array names;
    json::array paths;
    json::array extensions;
    for (const auto& file : file_lines(uri_list)) {
        names.push_back(json::value(file.name));
        if (!file.path.empty()) paths.push_back(json::value(file.path));
        if (auto ext = extension_of(file.name); !ext.empty())
            extensions.push_back(json::value(ext));
    }
    hit["fileNames"] = std::move(names);
    hit["filePaths"] = std::move(paths);
    hit["fileExtensions"] = std::move(extensions);
}

}  // namespace

std::string_view payload_member(const json::object& record) {
    return view_of(record, "kind") == "image" ? "imageData" : "text";
}

const json::string* held_payload(const json::object& record) {
    auto* value = record.if_contains(payload_member(record));
    return value && value->is_string() ? &value->as_string() : nullptr;
}

void note_payload_facts(json::object& record) {
    const auto* payload = held_payload(record);
    if (!payload || record.contains("payloadDigest")) return;
    for (auto& [key, value] : payload_facts(view_of(record, "kind"), *payload)) {
        // The size a caller gave a picture stands.
        auto* given = record.if_contains(key);
        if (key == "sizeBytes" && given && given->is_number()) continue;
        record[key] = std::move(value);
    }
}

json::object payload_facts(std::string_view kind, std::string_view payload) {
    json::object facts{{"payloadSize", payload.size()}, {"payloadDigest", digest_of(payload)}};
    if (kind == "image") facts["sizeBytes"] = base64_decoded_size(payload);
    if (kind != "image" && kind != "file") {
        // A store written by an older build may hold invalid UTF-8, which is served mended.
        if (zq::is_valid_utf8(payload)) {
            facts["textPreview"] = prefix_code_points(payload, 200);
            facts["charCount"] = code_points(payload);
        } else {
            auto mended = zq::to_valid_utf8(std::string(payload));
            facts["textPreview"] = prefix_code_points(mended, 200);
            facts["charCount"] = code_points(mended);
        }
    }
    return facts;
}

json::object judged_links(std::string_view kind, std::string_view text) {
    json::object links{{"linkUrls", json::array()}};
    auto& urls = links["linkUrls"].as_array();
    if (carries_links(kind))
        for (auto& url : link_urls_of_text(text)) urls.push_back(json::value(url));
    links["linkDomains"] = domains_of(links);
    return links;
}

StoredEntry decode_stored_entry(std::string_view id, std::string text, bool payload_stored) {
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
    if (out.fault = entry_fault(record, payload_stored); !out.fault.empty()) return out;
    // The row's key is the entry's id: it is what later changes and deletions name.
    record["id"] = id;
    // Links are judged again by today's rule: older builds listed the addresses inside any
    // sentence, and the pages then showed the address alone. A text kept apart was judged by it
    // when it was copied or moved apart. The "link" tag follows from the links.
    if (held_payload(record) || !payload_stored) {
        record.erase("linkUrls");
        record.erase("linkDomains");
    }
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
    return state.store->payload(text_of(record, "id")).value_or("");
}

bool read_entry_text(State& state, const json::object& record,
                     const std::function<void(std::string_view)>& use) {
    if (auto* text = record.if_contains("text"); text && text->is_string()) {
        use(text->as_string());
        return true;
    }
    if (!state.store || view_of(record, "kind") == "image") return false;
    return state.store->read_payload(view_of(record, "id"), [&](std::string_view stored) {
        if (zq::is_valid_utf8(stored))
            use(stored);
        else
            use(zq::to_valid_utf8(std::string(stored)));
    });
}

std::string entry_text(State& state, const json::object& record) {
    std::string out;
    read_entry_text(state, record, [&](std::string_view text) { out.assign(text); });
    return out;
}

std::size_t entry_text_size(const json::object& record) {
    if (auto* text = record.if_contains("text"); text && text->is_string())
        return text->as_string().size();
    return view_of(record, "kind") == "image" ? 0 : whole_of(record, "payloadSize");
}

json::array& history_entries(State& state) {
    auto& value = state.area("clipboard.entries");
    if (!value.is_array()) value = json::array();
    return value.as_array();
}

json::object* find_entry(State& state, std::string_view id) {
    for (auto& item : history_entries(state))
        if (item.is_object() && view_of(item.as_object(), "id") == id) return &item.as_object();
    return nullptr;
}

json::object normalise_entry(json::object record, std::int64_t now) {
    auto fill = [&](std::string_view key, json::value value) {
        if (!record.contains(key)) record[key] = std::move(value);
    };
    fill("id", json::value(random_hex(8)));
    fill("kind", "text");
    // A text kept apart in the store is not the empty text.
    if (payload_member(record) != "text" || !record.contains("payloadSize")) fill("text", "");
    fill("origin", "local");
    fill("sourceDevice", nullptr);
    fill("activeTime", now);
    fill("capturedAt", record["activeTime"]);
    fill("isFavorited", false);
    fill("tags", json::array());
    if (!record.contains("linkUrls"))
        record["linkUrls"] =
            judged_links(view_of(record, "kind"), view_of(record, "text")).at("linkUrls");
    if (!record.contains("linkDomains")) record["linkDomains"] = domains_of(record);
    fill("fileSizes", json::array());
    fill("isDirectory", false);
    fill("imageWidth", nullptr);
    fill("imageHeight", nullptr);
    fill("payloadState", "Available");
    return record;
}

json::object entry_dto(State& state, const json::object& record) {
    auto kind = text_of(record, "kind");
    json::object dto;
    dto["id"] = record.at("id");
    dto["contentType"] = kind == "html" ? "rich_text" : kind;
    dto["preview"] = kind == "image"  ? std::string()
                     : kind == "file" ? entry_text(state, record)
                                      : text_preview(record);
    dto["hasDetail"] = (kind == "text" || kind == "html") && char_count(record) > 200;
    auto* size = record.if_contains("sizeBytes");
    dto["sizeBytes"] = size && size->is_number() ? *size : json::value(entry_text_size(record));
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

json::object search_hit_facets(const json::object& record) {
    auto kind = text_of(record, "kind");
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
    hit["textPreview"] = textual ? json::value(text_preview(record)) : json::value(nullptr);
    hit["charCount"] = textual ? json::value(char_count(record)) : json::value(nullptr);
    hit["mimeType"] = mime_of(record);
    add_file_lists(hit, {});
    hit["linkUrls"] = array_of(record, "linkUrls");
    hit["sourceDevice"] = record.at("sourceDevice");
    hit["payloadState"] = record.at("payloadState");
    return hit;
}

json::object search_hit(State& state, const json::object& record) {
    auto hit = search_hit_facets(record);
    if (view_of(record, "kind") == "file")
        read_entry_text(state, record, [&](std::string_view list) { add_file_lists(hit, list); });
    return hit;
}

json::object search_hit(const json::object& record, std::string_view content) {
    auto hit = search_hit_facets(record);
    if (view_of(record, "kind") == "file") add_file_lists(hit, content);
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
                                 return item.is_object() && view_of(item.as_object(), "id") == id;
                             }),
              all.end());
    if (state.store) {
        note_payload_facts(record);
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
        {"entryId", id}, {"preview", entry_dto(state, record).at("preview")}, {"origin", origin}};
    if (attempt_id) payload["attemptId"] = *attempt_id;
    add_entry_on_top(state, std::move(record));
    push_event(state, "clipboard", "clipboard.new_content", std::move(payload));
    // The local daemon keeps its history to the retention policy.
    if (state.store) apply_retention(state);
    return id;
}

std::optional<std::string> float_repeated_entry(State& state, const json::object& record) {
    const auto* copied = held_payload(record);
    if (!copied) return std::nullopt;
    const std::string_view bytes = *copied;
    const auto kind = view_of(record, "kind");
    // Kept payloads live in the store: only an entry whose payload has the same size and digest
    // is worth reading back, and only its bytes tell.
    std::optional<std::string> digest;
    if (auto* noted = record.if_contains("payloadDigest"); noted && noted->is_string())
        digest.emplace(noted->as_string());
    auto same = [&](const json::object& entry) {
        // An entry whose payload is lost is not brought back: the copy is recorded anew, with its
        // bytes.
        if (view_of(entry, "payloadState") == "Lost" || view_of(entry, "kind") != kind)
            return false;
        if (const auto* held = held_payload(entry)) return std::string_view(*held) == bytes;
        if (!state.store || whole_of(entry, "payloadSize") != bytes.size()) return false;
        if (!digest) digest = digest_of(bytes);
        if (view_of(entry, "payloadDigest") != *digest) return false;
        bool equal = true;
        const bool read = state.store->read_payload_pieces(
            view_of(entry, "id"),
            [&](std::string_view piece, std::size_t offset, std::size_t size) {
                equal = size == bytes.size() && bytes.substr(offset, piece.size()) == piece;
                return equal;
            });
        return read && equal;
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
        {"entryId", id}, {"preview", entry_dto(state, floated).at("preview")}, {"origin", "local"}};
    add_entry_on_top(state, std::move(floated));
    push_event(state, "clipboard", "clipboard.new_content", std::move(payload));
    return id;
}

void append_entry(State& state, json::object record) {
    if (state.store) {
        note_payload_facts(record);
        if (state.store->put_bottom(record)) drop_payload(record);
    }
    history_entries(state).push_back(std::move(record));
}

void entry_changed(State& state, json::object& record) {
    if (!state.store) return;
    note_payload_facts(record);
    if (state.store->update(record)) drop_payload(record);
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
        if (item.is_object()) note_payload_facts(item.as_object());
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
