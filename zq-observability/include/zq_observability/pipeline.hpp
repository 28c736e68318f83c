#pragma once
// The process-wide log pipeline: two independently filtered outputs (console and file) behind the
// log:: functions. init_logging() builds and installs the real one; tests may install their own.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "zq/result.hpp"
#include "zq_observability/filter.hpp"
#include "zq_observability/writer.hpp"

namespace zq_observability {

using ConsoleSink = std::function<void(std::string_view line)>;

// Writes straight to file descriptor 1, one write per line, so lines from several threads never
// interleave and nothing waits in a stdio buffer when the process ends.
void write_to_stdout(std::string_view line);

struct PipelineConfig {
    Filter console_filter;
    Filter file_filter;
    ConsoleSink console;                      // empty: no console output
    std::shared_ptr<NonBlockingWriter> file;  // null: no file output
    Clock clock = [] { return std::chrono::system_clock::now(); };
};

class Pipeline {
  public:
    explicit Pipeline(PipelineConfig config);

    bool enabled(Level level, std::string_view target) const;
    void dispatch(const Event& event) const;
    // The most verbose level either output may let through.
    LevelFilter most_verbose() const;

  private:
    PipelineConfig config_;
};

// Installs the process-wide default; fails when one is installed already.
zq::Status<std::string> install_default(std::shared_ptr<const Pipeline> pipeline);
// Removes the default if it is still `pipeline`.
void uninstall_default(const Pipeline* pipeline);

}  // namespace zq_observability
