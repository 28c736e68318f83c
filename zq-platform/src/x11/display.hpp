#pragma once
// X11 backend plumbing (needs libx11): an owning display connection, a scoped trap that turns
// asynchronous X errors of one request batch into a value, and property reading.

// Xlib defines macros such as Status, None and Bool: everything of ours that spells them is
// declared before Xlib comes in, and X11 sources include this header after their own headers.
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

#include "zq_platform/foreground.hpp"
#include "zq_platform/input.hpp"
#include "zq_platform/monitors.hpp"
#include "zq_platform/selection.hpp"
#include "zq_platform/shortcuts.hpp"
#include "zq_platform/x11/handles.hpp"
#include "zq_platform/x11/session.hpp"

namespace zq_platform::x11 {
using TextStatus = zq::Status<std::string>;
}  // namespace zq_platform::x11

#include <X11/Xlib.h>

namespace zq_platform::x11 {

struct ModifierMapFreer {
    void operator()(XModifierKeymap* map) const noexcept {
        if (map) XFreeModifiermap(map);
    }
};
using ModifierMapPtr = std::unique_ptr<XModifierKeymap, ModifierMapFreer>;

// While alive, X errors on `display` are recorded instead of ending the process; errors of other
// connections go to the handler that was installed before. Only one trap is active at a time.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Flushes the requests so far and answers the first error code they caused (0: none).
    int sync();

  private:
    Display* display_;
};

// A 32-bit property of `window` as a list of longs (windows, atoms, cardinals); none when absent.
std::optional<std::vector<unsigned long>> read_long_property(Display* display, Window window,
                                                             Atom property, Atom type);

Atom atom(Display* display, const char* name);

}  // namespace zq_platform::x11
