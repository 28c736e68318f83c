#include "private_bus.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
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

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::string status_item_name() {
    const auto names = output_of(
        "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
        "--method org.freedesktop.DBus.ListNames 2>/dev/null");
    const std::string prefix = "org.kde.StatusNotifierItem-";
    auto at = names.find(prefix);
    if (at == std::string::npos) return {};
    return names.substr(at, names.find('\'', at) - at);
}

std::string call_status_item(const std::string& name, const std::string& method) {
    return output_of("gdbus call --session --dest " + name +
                     " --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem." +
                     method + " 0 0 2>&1");
}

}  // namespace zq_e2e
