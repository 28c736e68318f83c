#pragma once
// A session bus of the test's own: a dbus-daemon started for one test and stopped after it, so no
// test sees another's services (or the desktop's).

#include <sys/types.h>

#include <string>

namespace zq_e2e {

class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok() const { return pid_ > 0 && !address_.empty(); }
    const std::string& address() const { return address_; }
    // Sets DBUS_SESSION_BUS_ADDRESS of this process to the bus (before anything connects).
    void use_in_this_process() const;

  private:
    pid_t pid_ = -1;
    std::string address_;
};

// What a shell command printed on its standard output.
std::string output_of(const std::string& command);
// The bus name of the status item on this process's session bus; empty until one is there.
std::string status_item_name();
// Calls the status item method `method` (Activate, ContextMenu) at (0, 0): gdbus's answer.
std::string call_status_item(const std::string& name, const std::string& method);

}  // namespace zq_e2e
