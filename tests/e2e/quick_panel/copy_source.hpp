#pragma once
// The small GTK application that copies for the whole-program tests of the local daemon.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "session.hpp"

namespace zq_e2e {

inline std::filesystem::path copy_source() {
    return std::filesystem::path(ZQ_COPY_SOURCE_PATH);
}

// A GTK application that owns the clipboard with `args` until it is ended.
class Copy {
  public:
    Copy(const Home& home, const std::string& display, std::vector<std::string> args) {
        auto env = home.env(display);
        env["NO_AT_BRIDGE"] = "1";
        output_ = home.path() / ("copy-" + std::to_string(++count_) + ".txt");
        process_ = std::make_unique<Process>(copy_source(), std::move(args), env, output_);
    }
    bool copied() {
        return eventually([&] {
            std::ifstream in(output_);
            std::string line;
            while (std::getline(in, line))
                if (line == "COPIED") return true;
            return false;
        });
    }

  private:
    static inline int count_ = 0;
    std::filesystem::path output_;
    std::unique_ptr<Process> process_;
};

}  // namespace zq_e2e
