#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "zq_platform/atomic_write.hpp"
#include "zq_platform/autostart.hpp"

namespace zq_platform {
namespace fs = std::filesystem;

namespace {

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A key file value may not hold a line break or other control bytes; quoting cannot help.
bool has_control_character(const std::string& s) {
    return std::ranges::any_of(s, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

class XdgAutostart final : public Autostart {
  public:
    explicit XdgAutostart(XdgAutostartOptions options) : options_(std::move(options)) {
        if (options_.folder.empty()) options_.folder = default_autostart_folder();
    }

    zq::Result<bool, std::string> is_enabled() override {
        std::error_code ec;
        const auto status = fs::symlink_status(entry(), ec);
        if (ec && ec != std::errc::no_such_file_or_directory)
            return zq::fail(entry().string() + ": " + ec.message());
        return fs::exists(status);
    }

    zq::Status<std::string> enable() override {
        auto exe = options_.executable.empty()
                       ? current_executable()
                       : zq::Result<fs::path, std::string>(options_.executable);
        if (!exe) return zq::fail(std::move(exe).error());
        std::vector<std::string> argv{exe->string()};
        argv.insert(argv.end(), options_.args.begin(), options_.args.end());
        auto exec = desktop_exec_value(argv);
        if (!exec) return zq::fail(std::move(exec).error());

        std::error_code ec;
        fs::create_directories(options_.folder, ec);
        if (ec) return zq::fail(options_.folder.string() + ": " + ec.message());
        std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
        text += "Name=" + options_.name + "\n";
        text += "Exec=" + *exec + "\n";
        text += "Terminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
        auto written = write_file_atomically(entry(), text);
        if (!written)
            return zq::fail(written.error().path.string() + ": " + written.error().error.message());
        return zq::ok();
    }

    zq::Status<std::string> disable() override {
        std::error_code ec;
        if (!fs::remove(entry(), ec) && ec) return zq::fail(entry().string() + ": " + ec.message());
        return zq::ok();
    }

  private:
    fs::path entry() const { return options_.folder / (options_.app_id + ".desktop"); }
    XdgAutostartOptions options_;
};

}  // namespace

std::unique_ptr<Autostart> make_xdg_autostart(XdgAutostartOptions options) {
    return std::make_unique<XdgAutostart>(std::move(options));
}

fs::path default_autostart_folder() {
    auto config = env_or_empty("XDG_CONFIG_HOME");
    // Relative values are to be ignored, as the base-directory rules say.
    if (!config.empty() && config.front() == '/') return fs::path(config) / "autostart";
    return fs::path(env_or_empty("HOME")) / ".config" / "autostart";
}

zq::Result<fs::path, std::string> current_executable() {
    auto appimage = env_or_empty("APPIMAGE");
    if (!appimage.empty() && appimage.front() == '/') return fs::path(appimage);
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return zq::fail("cannot resolve the running executable: " + ec.message());
    return self;
}

zq::Result<std::string, std::string> desktop_exec_value(const std::vector<std::string>& argv) {
    std::string out;
    for (const auto& arg : argv) {
        if (has_control_character(arg))
            return zq::fail(
                std::string("a control character cannot be written to an autostart "
                            "entry's command line"));
        if (!out.empty()) out += ' ';
        // The quoting rules first, then the key file's string escapes double each backslash
        // again, and "%" is the field-code escape.
        out += '"';
        for (char c : arg) {
            switch (c) {
                case '"':
                    out += R"(\\")";
                    break;
                case '`':
                    out += "\\\\`";
                    break;
                case '$':
                    out += "\\\\$";
                    break;
                case '\\':
                    out += R"(\\\\)";
                    break;
                case '%':
                    out += "%%";
                    break;
                default:
                    out += c;
            }
        }
        out += '"';
    }
    return out;
}

// ---- fake

zq::Result<bool, std::string> FakeAutostart::is_enabled() {
    std::lock_guard lock(mutex_);
    if (failure_) return zq::fail(*failure_);
    return registered_;
}
zq::Status<std::string> FakeAutostart::enable() {
    std::lock_guard lock(mutex_);
    if (failure_) return zq::fail(*failure_);
    registered_ = true;
    ++writes_;
    return zq::ok();
}
zq::Status<std::string> FakeAutostart::disable() {
    std::lock_guard lock(mutex_);
    if (failure_) return zq::fail(*failure_);
    registered_ = false;
    ++removals_;
    return zq::ok();
}
void FakeAutostart::set_registered(bool registered) {
    std::lock_guard lock(mutex_);
    registered_ = registered;
}
void FakeAutostart::fail_with(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}
bool FakeAutostart::registered() const {
    std::lock_guard lock(mutex_);
    return registered_;
}
int FakeAutostart::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}
int FakeAutostart::removals() const {
    std::lock_guard lock(mutex_);
    return removals_;
}

}  // namespace zq_platform
