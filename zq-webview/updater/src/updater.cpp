#include "zq_webview/updater/updater.hpp"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <zq_daemon_contract/startup_status.hpp>
#include <zq_platform/app_dirs.hpp>
#include <zq_webview/updater/minisign.hpp>

#include "http.hpp"

namespace zq_webview::updater {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::string endpoint_url(std::string url, const UpdaterConfig& config, std::string_view version) {
    replace_all(url, "{{current_version}}", version);
    replace_all(url, "{{target}}", config.target);
    return url;
}

detail::FetchOptions fetch_options(const UpdaterConfig& config) {
    detail::FetchOptions options;
    options.ca_file = config.ca_file;
    options.connect_timeout = config.connect_timeout;
    options.stall_timeout = config.stall_timeout;
    return options;
}

std::string status_error(long status) {
    return "http status code " + std::to_string(status) + " from the release server";
}

// A package of a found release, or why the manifest offers none.
zq::Result<std::optional<Release>, std::string> release_from(const Manifest& manifest,
                                                             const UpdaterConfig& config,
                                                             std::string_view current_version) {
    if (!zq_daemon_contract::startup::version_is_newer(manifest.version, current_version))
        return std::optional<Release>();
    auto package = manifest.platforms.find(config.target);
    if (package == manifest.platforms.end())
        return zq::fail("invalid release manifest json: no package for " + config.target);
    return std::optional<Release>(Release{manifest.version, std::string(current_version),
                                          manifest.notes, manifest.pub_date, config.target,
                                          package->second.url, package->second.signature});
}

// The name of a replacement being written beside `image`: ".<image>.update-" and six characters
// from mkstemp.
std::string replacement_prefix(const std::filesystem::path& image) {
    return "." + image.filename().string() + ".update-";
}
constexpr std::size_t kTempSuffixLength = 6;

std::filesystem::path folder_of(const std::filesystem::path& image) {
    return image.parent_path().empty() ? std::filesystem::path(".") : image.parent_path();
}

// Creates an empty replacement file beside `image`; its descriptor and path, or errno.
zq::Result<std::pair<int, std::string>, int> create_replacement(
    const std::filesystem::path& image) {
    std::string temp =
        (folder_of(image) / (replacement_prefix(image) + std::string(kTempSuffixLength, 'X')))
            .string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return zq::fail(errno);
    return std::pair{fd, std::move(temp)};
}

}  // namespace

std::uint16_t native_elf_machine() {
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__i386__)
    return EM_386;
#elif defined(__arm__)
    return EM_ARM;
#elif defined(__riscv)
    return EM_RISCV;
#elif defined(__powerpc64__)
    return EM_PPC64;
#elif defined(__s390x__)
    return EM_S390;
#elif defined(__loongarch__)
    return EM_LOONGARCH;
#else
#error "the ELF machine number of this architecture is not known"
#endif
}

zq::Status<std::string> check_appimage_package(std::span<const std::uint8_t> package) {
    auto refuse = [](std::string_view why) {
        return zq::fail("updater: the package cannot run on this machine: " + std::string(why));
    };
    using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
    constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char kData =
        __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (package.size() < SELFMAG || std::memcmp(package.data(), ELFMAG, SELFMAG) != 0)
        return refuse("it is not an ELF executable");
    if (package.size() < sizeof(Header)) return refuse("its ELF header is cut short");
    Header header;
    std::memcpy(&header, package.data(), sizeof header);
    if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kData ||
        header.e_machine != native_elf_machine())
        return refuse("it is built for another architecture");
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN)
        return refuse("it is not an executable");
    // The AppImage type-2 runtime carries "AI" and its type in the ELF header's padding.
    if (header.e_ident[8] != 'A' || header.e_ident[9] != 'I' || header.e_ident[10] != 2)
        return refuse("it is not a type-2 AppImage");
    return zq::ok();
}

zq::Status<std::string> check_image_folder_writable(const std::filesystem::path& image) {
    auto created = create_replacement(image);
    if (!created)
        return zq::fail("updater: could not replace " + image.filename().string() +
                        ": cannot write in " + folder_of(image).string() + ": " +
                        std::strerror(created.error()));
    ::close(created->first);
    ::unlink(created->second.c_str());
    return zq::ok();
}

std::vector<std::filesystem::path> sweep_replacement_leftovers(const std::filesystem::path& image) {
    std::vector<std::filesystem::path> removed;
    const auto folder = folder_of(image);
    const auto prefix = replacement_prefix(image);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return removed;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (!name.starts_with(prefix) || name.size() != prefix.size() + kTempSuffixLength) continue;
        // Only a plain file of ours: never follow a link or remove another user's file.
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) == 0) removed.push_back(folder / name);
    }
    ::closedir(dir);
    return removed;
}

zq::Result<std::optional<Release>, std::string> check_for_release(
    const UpdaterConfig& config, std::string_view current_version) {
    if (config.endpoints.empty()) return zq::fail(std::string("updater: no release endpoints"));
    std::string failures;
    for (const auto& endpoint : config.endpoints) {
        auto options = fetch_options(config);
        options.total_timeout = config.manifest_timeout;
        options.limit = config.manifest_limit;
        auto fetched = detail::https_get(endpoint_url(endpoint, config, current_version), options);
        std::string failure;
        if (!fetched) {
            failure = fetched.error();
        } else if (fetched->status < 200 || fetched->status >= 300) {
            failure = status_error(fetched->status);
        } else {
            auto manifest = parse_manifest(std::string_view(
                reinterpret_cast<const char*>(fetched->body.data()), fetched->body.size()));
            if (manifest) {
                auto release = release_from(*manifest, config, current_version);
                if (release) return release;
                failure = release.error();
            } else {
                failure = manifest.error();
            }
        }
        if (!failures.empty()) failures += "; ";
        failures += failure;
    }
    return zq::fail("no release manifest could be fetched: " + failures);
}

zq::Result<std::vector<std::uint8_t>, std::string> download_package(
    const UpdaterConfig& config, const Release& release, const DownloadCallbacks& callbacks,
    const std::atomic<bool>& cancelled) {
    auto key = parse_public_key(config.pubkey);
    if (!key) return zq::fail(key.error());
    auto options = fetch_options(config);
    options.limit = config.package_limit;
    options.cancelled = &cancelled;
    options.on_chunk = callbacks.on_chunk;
    auto fetched = detail::https_get(release.download_url, options);
    if (!fetched) return zq::fail(fetched.error());
    if (fetched->status < 200 || fetched->status >= 300)
        return zq::fail("Download request failed with status: " + std::to_string(fetched->status));
    if (callbacks.on_body_end) callbacks.on_body_end();
    if (auto verified = verify_signature(fetched->body, release.signature, *key); !verified)
        return zq::fail(verified.error());
    return std::move(fetched->body);
}

std::optional<std::filesystem::path> running_appimage() {
    return zq_platform::running_appimage();
}

zq::Status<std::string> install_appimage(std::span<const std::uint8_t> package,
                                         const std::filesystem::path& image, const InstallIo& io) {
    auto fail = [&](std::string what) {
        return zq::fail("updater: could not replace " + image.filename().string() + ": " +
                        std::move(what));
    };
    if (auto runs = check_appimage_package(package); !runs) return runs;
    struct stat old {};
    if (::stat(image.c_str(), &old) != 0) return fail(std::strerror(errno));
    const auto folder = folder_of(image);
    auto created = create_replacement(image);
    if (!created) return fail(std::strerror(created.error()));
    const int fd = created->first;
    const std::string temp = std::move(created->second);
    auto abandon = [&](std::string what) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(std::move(what));
    };
    auto write = io.write ? io.write : [](int f, const void* d, std::size_t n) -> long {
        return ::write(f, d, n);
    };
    std::size_t done = 0;
    while (done < package.size()) {
        long n = write(fd, package.data() + done, package.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon(n < 0 ? std::strerror(errno) : "short write");
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(std::strerror(errno));
    if (::fsync(fd) != 0) return abandon(std::strerror(errno));
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail(std::strerror(errno));
    }
    if (::rename(temp.c_str(), image.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        return fail(std::strerror(saved));
    }
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return zq::ok();
}

}  // namespace zq_webview::updater
