#pragma once
// Passphrase checks of the unlock route. Each is a scrypt derivation of some tens of milliseconds,
// so none runs on the server's loop: they run on one thread of their own, one at a time, and a
// session's checks run in the order they came. After a few wrong passphrases in a row a session
// waits before its next check, longer after each further one, up to kMaxWaitAfterFailures.

#include <boost/asio/io_context.hpp>
#include <boost/json/value.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace fake_daemon {

// Wrong passphrases a session may give in a row before its checks wait.
inline constexpr unsigned kFreeFailures = 3;
inline constexpr std::chrono::milliseconds kFirstWaitAfterFailures{1000};
inline constexpr std::chrono::milliseconds kMaxWaitAfterFailures{10'000};

// How long a session waits before its next check after `failures` wrong passphrases in a row:
// nothing for the first kFreeFailures, then 1 s, doubling with each further one, at most 10 s.
std::chrono::milliseconds wait_after_failures(unsigned failures);

class PassphraseChecks {
  public:
    explicit PassphraseChecks(boost::asio::io_context& io);
    ~PassphraseChecks();
    PassphraseChecks(const PassphraseChecks&) = delete;
    PassphraseChecks& operator=(const PassphraseChecks&) = delete;

    // Checks `given` for `session` (the caller's session token) once that session's earlier
    // checks are done and its wait is over. `kept` is called on the loop just before the check
    // and gives the kept passphrase as State keeps it; `done` is called on the loop with whether
    // they match. Called on the loop.
    void check(const std::string& session, std::string given,
               std::function<boost::json::value()> kept, std::function<void(bool)> done);

    // Ends the checking thread (after the check it is running, if any). Checks not done by then
    // never call back.
    void stop();

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace fake_daemon
