#pragma once
// The updater facility: asks release endpoints for a newer version, downloads and verifies its
// package, and installs it. Everything here blocks: callers run it on a blocking thread.
//
// Only HTTPS is spoken (redirects included), certificates are verified against the system's trust
// store, proxies come from the environment as usual, and responses are capped in size.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_webview/updater/release.hpp>

namespace zq_webview::updater {

struct UpdaterConfig {
    // The signature public key: the base64 text of a minisign public-key file.
    std::string pubkey;
    // Manifest addresses, asked in order; "{{current_version}}" and "{{target}}" are filled in.
    std::vector<std::string> endpoints;
    std::string target = std::string(default_target());
    // Extra trust anchors (PEM) for a private release server; empty means the system's only.
    std::string ca_file;
    std::chrono::seconds connect_timeout{15};
    // A transfer that moves no byte for this long has stalled.
    std::chrono::seconds stall_timeout{30};
    std::chrono::seconds manifest_timeout{60};
    std::size_t manifest_limit = std::size_t{1} << 20;
    std::size_t package_limit = std::size_t{512} << 20;
};

// Fetches the manifests in endpoint order and takes the first valid one. A release comes back
// only when its version is newer than `current_version` and it has a package for the target.
zq::Result<std::optional<Release>, std::string> check_for_release(const UpdaterConfig& config,
                                                                  std::string_view current_version);

struct DownloadCallbacks {
    // Every chunk of the body as it arrives, with the size the server announced (empty when it
    // announced none or something that is no number).
    std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> content_length)>
        on_chunk;
    // The body has ended; the signature check comes next.
    std::function<void()> on_body_end;
};

// Downloads the release's package and verifies its signature. A set `cancelled` flag ends the
// transfer within a second, closing its connection, with the text "cancelled".
zq::Result<std::vector<std::uint8_t>, std::string> download_package(
    const UpdaterConfig& config, const Release& release, const DownloadCallbacks& callbacks,
    const std::atomic<bool>& cancelled);

// The running program as an AppImage: $APPIMAGE names a regular file and our executable lives
// under $APPDIR. Empty otherwise.
std::optional<std::filesystem::path> running_appimage();

// The ELF machine number of the architecture this program was built for.
std::uint16_t native_elf_machine();

// Whether `package` can run here as an AppImage: an ELF executable of this machine's class, byte
// order and architecture carrying the AppImage type-2 mark. The error says what it is instead.
zq::Status<std::string> check_appimage_package(std::span<const std::uint8_t> package);

// Whether a file can be created beside `image`, where the replacement is written: tried for real
// (a read-only mount or a full disk says no whatever the modes say) and removed again.
zq::Status<std::string> check_image_folder_writable(const std::filesystem::path& image);

// Removes what an interrupted replacement left beside `image`: our own temporary files of its
// name (see install_appimage). Returns the files removed.
std::vector<std::filesystem::path> sweep_replacement_leftovers(const std::filesystem::path& image);

// Replaces `image` by `package`: checked with check_appimage_package, then a temporary file beside
// it, written and flushed, given the old file's mode, renamed over it and the folder flushed.
// Never written in place, since the running image is mounted from the old file; any failure
// leaves the old image as it was.
struct InstallIo {
    std::function<long(int fd, const void* data, std::size_t length)> write;
};
zq::Status<std::string> install_appimage(std::span<const std::uint8_t> package,
                                         const std::filesystem::path& image,
                                         const InstallIo& io = {});

}  // namespace zq_webview::updater
