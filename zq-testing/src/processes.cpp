#include "zq_testing/processes.hpp"

#include <string>

#include "zq_testing/files.hpp"

namespace zq_testing {

bool has_exited(pid_t pid) {
    const std::string text = read_text("/proc/" + std::to_string(pid) + "/stat");
    // The command name may hold spaces and parentheses; the state follows its last ")".
    const auto close = text.rfind(')');
    return text.empty() || (close != std::string::npos && close + 2 < text.size() &&
                            (text[close + 2] == 'Z' || text[close + 2] == 'X'));
}

}  // namespace zq_testing
