#include "zq_webview/updater/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

}  // namespace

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
    struct stat old {};
    if (::stat(image.c_str(), &old) != 0) return fail(std::strerror(errno));
    auto folder = image.parent_path().empty() ? std::filesystem::path(".") : image.parent_path();
    std::string temp = (folder / ("." + image.filename().string() + ".update-XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(std::strerror(errno));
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
