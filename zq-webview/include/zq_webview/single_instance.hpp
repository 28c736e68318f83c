#pragma once
// One shell per user (and profile): the first instance holds an abstract Unix socket; a second
// launch hands it its arguments and working folder and ends. Only peers of the same user are heard.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <zq/result.hpp>

#include "zq_webview/app.hpp"

namespace zq_webview {

class SingleInstance {
public:
    enum class Role { Primary, Forwarded };

    // Becomes the primary instance for `name`, or forwards `launch` to the one that is.
    static zq::Result<std::unique_ptr<SingleInstance>, std::string> acquire(
        const std::string& name, const SecondInstance& launch, Role& role);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Delivers every forwarded launch to the app's second-instance handler on the main thread.
    void serve(App& app);
    // Closes the socket so that a successor can become primary; idempotent.
    void release();

    // The socket name used for a user and an application identifier (with its profile suffix).
    static std::string socket_name(const std::string& identifier);

private:
    explicit SingleInstance(int fd) : fd_(fd) {}
    std::atomic<int> fd_;
    std::thread worker_;
};

}  // namespace zq_webview
