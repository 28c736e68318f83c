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

}  // namespace zq_e2e
