#pragma once
// In-memory windows for tests: a set of live windows, one in front, each maybe minimised.

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "zq_platform/foreground.hpp"

namespace zq_platform {

class FakeWindowFocus : public WindowFocus {
  public:
    std::optional<NativeWindow> foreground_window() override;
    NativeWindow focused_child(NativeWindow top) override;
    bool is_window(NativeWindow window) override;
    bool is_minimized(NativeWindow window) override;
    void restore(NativeWindow window) override;
    bool activate(NativeWindow window) override;
    void set_keyboard_focus(NativeWindow window) override;
    WindowClass window_class(NativeWindow window) override;

    void open(NativeWindow window, NativeWindow focused_child = 0);
    void close(NativeWindow window);
    void minimize(NativeWindow window);
    void bring_to_front(NativeWindow window);
    void refuse_activation(bool refuse);
    void set_class(NativeWindow window, WindowClass window_class);

    NativeWindow front() const;
    NativeWindow keyboard_focus() const;
    std::vector<NativeWindow> restored() const;

  private:
    mutable std::mutex mutex_;
    std::map<NativeWindow, NativeWindow> windows_;  // window → focused child
    std::set<NativeWindow> minimized_;
    std::vector<NativeWindow> restored_;
    NativeWindow front_ = 0;
    NativeWindow keyboard_focus_ = 0;
    bool refuse_ = false;
    std::map<NativeWindow, WindowClass> classes_;
};

}  // namespace zq_platform
