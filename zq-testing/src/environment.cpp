#include "zq_testing/environment.hpp"

#include <cstdlib>
#include <ranges>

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
    for (const auto& [name, old] : std::views::reverse(saved_)) set_env(name, old);
}

}  // namespace zq_testing
