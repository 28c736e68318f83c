#pragma once
// The stand-in daemon started by a test before the shell, with its control routes: data areas
// seeded and read back, frames pushed, requests listed.

#include <memory>
#include <string>

#include "session.hpp"

namespace zq_e2e {

class StandInDaemon {
  public:
    // Why a test cannot have the stand-in here (not built, no curl for its control routes);
    // empty when it can.
    static std::string missing();
    // Starts `dezuvov` in `home` and waits for its connection record.
    StandInDaemon(const Home& home, const std::string& display);
    bool ok() const { return !port_.empty(); }
    // POSTs `body` (JSON text) to a control route.
    bool control(const std::string& path, const std::string& body);
    // Replaces a data area with `value` (JSON text).
    bool seed(const std::string& key, const std::string& value);
    // The body of a GET on a control route; empty when the call failed.
    std::string get(const std::string& path);
    // A device past setup whose daemon is ready and whose session key is loaded.
    bool seed_ready();
    // The shell shows content only once its lock is open: with automatic unlock on, its first
    // status query opens it, as on a device whose key the keyring holds.
    bool allow_automatic_unlock() { return set_automatic_unlock(true); }
    // Off: content stays hidden until the passphrase is given.
    bool set_automatic_unlock(bool enabled);

  private:
    const Home& home_;
    std::unique_ptr<Process> process_;
    std::string port_;
};

}  // namespace zq_e2e
