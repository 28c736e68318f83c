#pragma once
// Shared state objects registered with the application by type. The first registration of a type
// wins; registering it again keeps the first object and reports false.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace zq_webview {

class StateRegistry {
  public:
    template <class T>
    bool manage(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        return objects_.emplace(std::type_index(typeid(T)), std::move(object)).second;
    }

    // Null when no object of that type was registered.
    template <class T>
    std::shared_ptr<T> state() const {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(std::type_index(typeid(T)));
        if (it == objects_.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace zq_webview
