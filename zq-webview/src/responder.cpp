#include <mutex>

#include "zq_webview/bridge.hpp"

namespace zq_webview {

struct Responder::Slot {
    std::mutex mutex;
    bool answered = false;
    Sink sink;

    bool take(Sink& out) {
        std::lock_guard lock(mutex);
        if (answered) return false;
        answered = true;
        out = std::move(sink);
        return true;
    }

    ~Slot() {
        // A handler that drops its invocation must not leave the page's promise pending forever.
        if (!answered && sink) sink(false, boost::json::value("command produced no reply"));
    }
};

Responder::Responder(Sink sink) : slot_(std::make_shared<Slot>()) {
    slot_->sink = std::move(sink);
}

void Responder::resolve(boost::json::value payload) const {
    Sink sink;
    if (slot_ && slot_->take(sink) && sink) sink(true, std::move(payload));
}

void Responder::reject(boost::json::value error) const {
    Sink sink;
    if (slot_ && slot_->take(sink) && sink) sink(false, std::move(error));
}

bool Responder::answered() const {
    if (!slot_) return true;
    std::lock_guard lock(slot_->mutex);
    return slot_->answered;
}

}  // namespace zq_webview
