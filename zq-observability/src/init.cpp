#include "zq_observability/init.hpp"

#include <system_error>

#include "library_records.hpp"
#include "zq_observability/log.hpp"
#include "zq_platform/private_files.hpp"

namespace zq_observability {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "zq_observability::init";
constexpr std::size_t kKeptLogFiles = 7;

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

zq::Result<std::unique_ptr<LineSink>, std::string> open_fixed_file(
    const zq_platform::EnvReader& env, const std::string& value) {
    auto role = env("ZQ_HOST_ROLE");
    if (!role || *role != "daemon") {
        return zq::fail(std::string("ZQ_LOG_FILE is daemon-only; ZQ_HOST_ROLE must be `daemon`"));
    }
    fs::path path(value);
    if (!path.is_absolute()) {
        return zq::fail("ZQ_LOG_FILE must be an absolute path: " + value);
    }
    if (!path.has_relative_path() || !path.has_parent_path()) {
        return zq::fail("ZQ_LOG_FILE has no parent directory: " + value);
    }
    if (auto ec = zq_platform::create_private_folders(path.parent_path()))
        return zq::fail(ec.message());
    auto file = AppendFileWriter::open(path);
    if (!file) {
        return zq::fail("failed to open ZQ_LOG_FILE " + value +
                        " for append: " + file.error().message());
    }
    return std::unique_ptr<LineSink>(std::move(*file));
}

}  // namespace

std::string_view host_role_text(HostRole role) {
    switch (role) {
        case HostRole::gui_host:
            return "gui-host";
        case HostRole::daemon:
            return "daemon";
        case HostRole::cli:
            return "cli";
        case HostRole::unknown:
            return "unknown";
    }
    return "unknown";
}

std::string_view log_file_stem(HostRole role) {
    switch (role) {
        case HostRole::gui_host:
            return "morvessa-gui";
        case HostRole::daemon:
            return "morvessa-daemon";
        case HostRole::cli:
            return "morvessa-cli";
        case HostRole::unknown:
            return "morvessa";
    }
    return "morvessa";
}

HostRole detect_host_role(const zq_platform::EnvReader& env,
                          const std::optional<fs::path>& executable) {
    if (auto role = env("ZQ_HOST_ROLE"); role && zq_platform::is_valid_utf8(*role)) {
        if (*role == "gui-host") return HostRole::gui_host;
        if (*role == "daemon") return HostRole::daemon;
        if (*role == "cli") return HostRole::cli;
        return HostRole::unknown;
    }
    if (!executable) return HostRole::unknown;
    auto stem = executable->stem().string();
    if (stem == "morvessa") return HostRole::gui_host;
    if (stem == "morves") return HostRole::cli;
    return HostRole::unknown;
}

LoggingGuard::LoggingGuard(std::shared_ptr<const Pipeline> pipeline,
                           std::shared_ptr<NonBlockingWriter> writer)
    : pipeline_(std::move(pipeline)), writer_(std::move(writer)) {}

LoggingGuard& LoggingGuard::operator=(LoggingGuard&& other) noexcept {
    if (this != &other) {
        release();
        pipeline_ = std::move(other.pipeline_);
        writer_ = std::move(other.writer_);
    }
    return *this;
}

LoggingGuard::~LoggingGuard() {
    release();
}

void LoggingGuard::release() {
    if (pipeline_) uninstall_default(pipeline_.get());
    if (writer_) writer_->shutdown();
    pipeline_.reset();
    writer_.reset();
}

std::uint64_t LoggingGuard::dropped_lines() const {
    return writer_ ? writer_->dropped() : 0;
}

OutputFilters choose_filters(const zq_platform::EnvReader& env) {
    std::optional<std::string> profile_value = env("ZQ_LOG_PROFILE");
    if (profile_value && !zq_platform::is_valid_utf8(*profile_value)) profile_value.reset();
    const auto profile = parse_log_profile(profile_value);

    std::optional<Filter> override_filter;
    if (auto text = env(kFilterVariable);
        text && zq_platform::is_valid_utf8(*text) && !is_blank(*text)) {
        override_filter = Filter::parse(*text);
    }
    if (override_filter) return OutputFilters{profile, *override_filter, *override_filter};
    return OutputFilters{profile,
                         profile == LogProfile::cli ? silent_filter() : profile_filter(profile),
                         profile_filter(profile)};
}

zq::Result<LoggingGuard, std::string> init_logging(const LoggingOptions& options) {
    const auto dirs = options.dirs ? *options.dirs : zq_platform::current_app_dir_inputs();
    const auto log_dir = zq_platform::resolve_app_log_dir(dirs);
    if (!log_dir) return zq::fail(std::string("unable to resolve app log directory"));

    // Portable mode keeps logs beside the data root; a "logs" folder left inside the root by an
    // earlier non-portable layout would only confuse whoever collects logs.
    if (auto root = zq_platform::resolve_app_data_root(dirs)) {
        if (*root / "logs" != *log_dir) {
            std::error_code ignored;
            fs::remove_all(*root / "logs", ignored);
        }
    }

    auto filters = choose_filters(options.env);

    std::unique_ptr<LineSink> sink;
    if (auto fixed = options.env("ZQ_LOG_FILE")) {
        auto opened = open_fixed_file(options.env, *fixed);
        if (!opened) return zq::fail(std::move(opened).error());
        sink = std::move(*opened);
    } else {
        // The log folder, and the data folder above it, are the user's alone from the start.
        if (auto ec = zq_platform::create_private_folders(*log_dir)) return zq::fail(ec.message());
        auto role = detect_host_role(options.env, options.executable());
        auto prefix = std::string(log_file_stem(role)) + ".json";
        auto rolling =
            RollingFileWriter::create(*log_dir, std::move(prefix), kKeptLogFiles, options.clock);
        if (!rolling) return zq::fail(std::move(rolling).error());
        sink = std::move(*rolling);
    }

    auto writer = std::make_shared<NonBlockingWriter>(std::move(sink), options.queue_capacity);
    auto pipeline = std::make_shared<const Pipeline>(
        PipelineConfig{std::move(filters.console), std::move(filters.file), options.console, writer,
                       options.clock});
    if (auto installed = install_default(pipeline); !installed) {
        writer->shutdown();
        return zq::fail(std::move(installed).error());
    }
    LoggingGuard guard(std::move(pipeline), std::move(writer));
    detail::forward_glib_records();
    log::info(kTarget, "Tracing initialized with dual output",
              {{"profile", profile_text(filters.profile)}});
    return guard;
}

}  // namespace zq_observability
