#pragma once
// A general error of the daemon client: one message and an optional cause, shown either as the
// outermost message alone or with its chain (": " between links). Messages never hold a token.

#include <memory>
#include <string>

namespace zq_daemon_client {

class ChainError {
  public:
    ChainError() = default;
    explicit ChainError(std::string message) : message_(std::move(message)) {}

    ChainError(std::string message, ChainError cause) : message_(std::move(message)) {
        cause_ = std::make_shared<const ChainError>(std::move(cause));
    }

    const std::string& message() const { return message_; }
    const ChainError* cause() const { return cause_.get(); }

    // "outer: inner: innermost".
    std::string chain() const {
        std::string out = message_;
        for (const ChainError* c = cause(); c != nullptr; c = c->cause()) {
            out += ": ";
            out += c->message_;
        }
        return out;
    }

  private:
    std::string message_;
    std::shared_ptr<const ChainError> cause_;
};

}  // namespace zq_daemon_client
