#include "private_bus.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace zq_e2e {

PrivateBus::PrivateBus() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork",
               ("--print-address=" + fd).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char c;
    // dbus-daemon prints its address once it accepts connections.
    while (read(fds[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(fds[0]);
}

PrivateBus::~PrivateBus() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

void PrivateBus::use_in_this_process() const {
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

}  // namespace zq_e2e
