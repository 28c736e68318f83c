#include "zq_testing/environment.hpp"

#include <algorithm>
#include <cstdlib>

namespace zq_testing {
namespace {

std::optional<std::string> current(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

void set_env(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), old_(current(name_)) {
    set_env(name_, value);
}

ScopedEnv::~ScopedEnv() {
    set_env(name_, old_);
}

ScopedEnvironment::ScopedEnvironment(const std::map<std::string, std::string>& vars) {
    for (const auto& [name, value] : vars) {
        saved_.emplace_back(name, current(name));
        set_env(name, value);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    // Undone in the reverse of the order they were set.
    std::for_each(saved_.rbegin(), saved_.rend(),
                  [](const auto& entry) { set_env(entry.first, entry.second); });
}

}  // namespace zq_testing
