#pragma once
// Handing work to the shell's event-loop thread and waiting for its answer, as the quick panel's
// commands do. The shell supplies the runner; these types only fix what it reports.

#include <functional>
#include <string>
#include <zq/result.hpp>

namespace zq_desktop::quick_panel {

enum class MainThreadFailure {
    DispatchFailed,  // the hand-over itself failed
    Dropped,         // the work was dropped without answering
};

struct MainThreadError {
    MainThreadFailure kind;
    std::string detail;  // the dispatch error's text
};

using MainThreadWork = std::function<zq::Status<std::string>()>;
using MainThreadRunner =
    std::function<zq::Result<zq::Status<std::string>, MainThreadError>(MainThreadWork)>;

}  // namespace zq_desktop::quick_panel
