#include "morvessa_app/entry.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace morvessa_app {

namespace {

// Decodes one UTF-8 sequence at `i`; false on malformed input.
bool decode(std::string_view s, size_t i, char32_t& cp, size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        len = 1;
        return true;
    }
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return false;
    cp = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size()) return false;
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    len = static_cast<size_t>(extra) + 1;
    return true;
}

bool valid_utf8(std::string_view s) {
    char32_t cp;
    size_t len;
    for (size_t i = 0; i < s.size(); i += len)
        if (!decode(s, i, cp, len)) return false;
    return true;
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view s) {
    // Leading: decode forward. Trailing: step back to each sequence start and decode it.
    size_t start = 0;
    while (start < s.size()) {
        char32_t cp;
        size_t len;
        if (!decode(s, start, cp, len) || !is_unicode_space(cp)) break;
        start += len;
    }
    size_t end = s.size();
    while (end > start) {
        size_t begin = end - 1;
        while (begin > start && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
        char32_t cp;
        size_t len;
        if (!decode(s, begin, cp, len) || begin + len != end || !is_unicode_space(cp)) break;
        end = begin;
    }
    return s.substr(start, end - start);
}

std::optional<std::string_view> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !valid_utf8(value)) return std::nullopt;
    return std::string_view(value);
}

}  // namespace

std::string merge_no_proxy(std::optional<std::string_view> upper,
                           std::optional<std::string_view> lower) {
    std::vector<std::string> entries;
    for (const auto& value : {upper, lower}) {
        if (!value) continue;
        size_t start = 0;
        for (;;) {
            auto comma = value->find(',', start);
            auto piece = trim(value->substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (piece == "*") return "*";
            if (!piece.empty() && std::find(entries.begin(), entries.end(), piece) == entries.end())
                entries.emplace_back(piece);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    for (const char* loopback : {"localhost", "127.0.0.1", "::1"})
        if (std::find(entries.begin(), entries.end(), loopback) == entries.end())
            entries.emplace_back(loopback);
    std::string out;
    for (const auto& e : entries) {
        if (!out.empty()) out += ',';
        out += e;
    }
    return out;
}

bool apply_proxy_exclusions() {
    // Copy before setenv: the first call may invalidate the second variable's storage.
    auto upper = env_text("NO_PROXY");
    auto lower = env_text("no_proxy");
    std::optional<std::string> u;
    std::optional<std::string> l;
    if (upper) u.emplace(*upper);
    if (lower) l.emplace(*lower);
    const std::string merged = merge_no_proxy(u, l);
    return setenv("NO_PROXY", merged.c_str(), 1) == 0 && setenv("no_proxy", merged.c_str(), 1) == 0;
}

namespace {
struct BuildJob {
    const ContextBuilder* build;
    std::shared_ptr<const zq_webview::Context> result;
    bool panicked = false;
};
}  // namespace

int process_entry(const ContextBuilder& build, const RunFunction& run) {
    // The messages below go to stderr; if that write fails there is nowhere left to report it.
    if (!apply_proxy_exclusions()) {
        (void)std::fputs("failed to update the proxy exclusion environment variables\n", stderr);
        return 101;
    }

    // The configuration builder is one very large routine; give it room.
    BuildJob job{&build, nullptr, false};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::size_t{8} * 1024 * 1024);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
            auto* j = static_cast<BuildJob*>(arg);
            pthread_setname_np(pthread_self(), "gen-app-config");
            try {
                j->result = (*j->build)();
                if (!j->result) j->panicked = true;
            } catch (...) {
                j->panicked = true;
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (created != 0) {
        (void)std::fputs("unable to create thread with 8MiB stack\n", stderr);
        return 101;
    }
    pthread_join(thread, nullptr);
    if (job.panicked) {
        (void)std::fputs("the generated application configuration panicked during its creation\n",
                         stderr);
        return 101;
    }

    const std::string error = run(std::move(job.result));
    (void)std::fprintf(stderr, "error while running the Morvessa shell: %s\n", error.c_str());
    return 1;
}

}  // namespace morvessa_app
