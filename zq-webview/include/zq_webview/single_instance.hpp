#pragma once
// One shell per user (and profile): the first instance holds an abstract Unix socket; a second
// launch hands it its arguments and working folder and ends. Both ends check who is on the other
// side: a launch goes only to a listener of the same user, and a listener hears only its user.
// (Any local user can bind an abstract name first; such a listener never sees a launch.)

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <zq/result.hpp>

#include "zq_webview/app.hpp"

namespace zq_webview {

// Who is at the other end of a connected Unix socket, as the kernel tells it.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};
std::optional<PeerCredentials> peer_credentials(int connected_fd);
// Whether a peer may exchange launches with a process of `own_uid`: only the same user.
bool same_user(const PeerCredentials& peer, uid_t own_uid);

class SingleInstance {
  public:
    enum class Role { Primary, Forwarded };

    struct AcquireError {
        std::string message;
        // A shell of ours holds the name but did not take this launch (it could not be carried,
        // or no acknowledgement came): the launch must end rather than run as a second shell.
        bool shell_running = false;
    };

    // Becomes the primary instance for `name`, or forwards `launch` to the one that is. Fails
    // (and sends nothing) when the name is held by a listener of another user than `own_uid`,
    // and when a launch the protocol cannot carry (not UTF-8, over 64 KiB) meets a running shell.
    static zq::Result<std::unique_ptr<SingleInstance>, AcquireError> acquire(
        const std::string& name, const SecondInstance& launch, Role& role);
    static zq::Result<std::unique_ptr<SingleInstance>, AcquireError> acquire(
        const std::string& name, const SecondInstance& launch, Role& role, uid_t own_uid);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Delivers every forwarded launch to the app's second-instance handler on the main thread.
    void serve(App& app);
    // Closes the socket so that a successor can become primary; idempotent.
    void release();
    // Holds the name again after release() (the successor never came) and serves it to `app`.
    // Fails when the name was taken meanwhile.
    zq::Status<std::string> reclaim(App& app);

    // The socket name used for a user and an application identifier (with its profile suffix).
    static std::string socket_name(const std::string& identifier);

  private:
    SingleInstance(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
    std::string name_;
    std::atomic<int> fd_;
    std::thread worker_;
};

}  // namespace zq_webview
