#pragma once
// Environment variables set for one scope and put back as they were, so that a test reading
// HOME, DISPLAY or the daemon's variables never leaks them into the next test.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zq_testing {

// One variable: set to `value`, or removed when `value` is empty.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ScopedEnv(const char* name, const char* value)
        : ScopedEnv(std::string(name), value ? std::optional<std::string>(value) : std::nullopt) {}
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Several variables at once, set in order and restored in reverse order.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const std::map<std::string, std::string>& vars);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Sets or removes a variable for the rest of the process (for fixtures that own the environment).
void set_env(const std::string& name, const std::optional<std::string>& value);

}  // namespace zq_testing
