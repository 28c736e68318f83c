#pragma once
// Start at login. On this desktop the registration is an XDG autostart entry,
// "<app id>.desktop" in "$XDG_CONFIG_HOME/autostart", that launches the running program with the
// arguments it was installed with.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zq/result.hpp"

namespace zq_platform {

class Autostart {
  public:
    virtual ~Autostart() = default;
    virtual zq::Result<bool, std::string> is_enabled() = 0;
    // Writes the registration anew for the current executable, also when one exists.
    virtual zq::Status<std::string> enable() = 0;
    virtual zq::Status<std::string> disable() = 0;
};

struct XdgAutostartOptions {
    std::string app_id;             // the entry's file name without ".desktop"
    std::string name;               // shown by session managers
    std::vector<std::string> args;  // after the executable, e.g. {"--autostart"}
    // Empty: "$XDG_CONFIG_HOME/autostart", else "$HOME/.config/autostart".
    std::filesystem::path folder;
    // Empty: the running AppImage ($APPIMAGE), else the target of /proc/self/exe.
    std::filesystem::path executable;
};

std::unique_ptr<Autostart> make_xdg_autostart(XdgAutostartOptions options);

std::filesystem::path default_autostart_folder();

// What start at login should launch: the AppImage the program runs from, else its own file.
zq::Result<std::filesystem::path, std::string> current_executable();

// The Exec value of a desktop entry for `argv`: every argument quoted, with the quoting and the
// key file's own escapes applied. A control character in an argument has no spelling there.
zq::Result<std::string, std::string> desktop_exec_value(const std::vector<std::string>& argv);

// In memory, for tests: counts the calls and fails on demand.
class FakeAutostart final : public Autostart {
  public:
    zq::Result<bool, std::string> is_enabled() override;
    zq::Status<std::string> enable() override;
    zq::Status<std::string> disable() override;

    void set_registered(bool registered);
    void fail_with(std::optional<std::string> error);
    bool registered() const;
    int writes() const;
    int removals() const;

  private:
    mutable std::mutex mutex_;
    bool registered_ = false;
    int writes_ = 0;
    int removals_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace zq_platform
