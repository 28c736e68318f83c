#pragma once
// An error value with a context message and an optional cause, printed either as its outermost
// message alone or with the whole chain (": " between links). A link may carry a kind so callers
// can tell transient failures (a refused connection, a time-out) from real ones without parsing
// text.

#include <memory>
#include <string>
#include <system_error>

namespace zq_daemon_process {

enum class ErrorKind {
    Other,
    Io,           // a file or socket operation; `code` holds the system error
    HttpConnect,  // the HTTP client could not establish the connection
    HttpTimeout,  // the HTTP client's time limit expired
    HttpBody,     // reading a response body failed
};

class ChainedError {
  public:
    ChainedError() = default;
    explicit ChainedError(std::string message, ErrorKind kind = ErrorKind::Other,
                          std::error_code code = {})
        : message_(std::move(message)), kind_(kind), code_(code) {}

    // A new error whose message is `context` and whose cause is `cause`.
    static ChainedError wrap(std::string context, ChainedError cause) {
        ChainedError e(std::move(context));
        e.cause_ = std::make_shared<const ChainedError>(std::move(cause));
        return e;
    }
    ChainedError with_cause(ChainedError cause) const {
        ChainedError e = *this;
        e.cause_ = std::make_shared<const ChainedError>(std::move(cause));
        return e;
    }

    const std::string& message() const { return message_; }
    ErrorKind kind() const { return kind_; }
    std::error_code code() const { return code_; }
    const ChainedError* cause() const { return cause_.get(); }

    // The message followed by every cause: "outer: inner: innermost".
    std::string chain() const {
        std::string out = message_;
        for (const ChainedError* c = cause(); c != nullptr; c = c->cause()) {
            out += ": ";
            out += c->message_;
        }
        return out;
    }

    // True when this error or any of its causes satisfies `pred`.
    template <class Pred>
    bool any_in_chain(Pred pred) const {
        for (const ChainedError* c = this; c != nullptr; c = c->cause()) {
            if (pred(*c)) return true;
        }
        return false;
    }

  private:
    std::string message_;
    ErrorKind kind_ = ErrorKind::Other;
    std::error_code code_;
    std::shared_ptr<const ChainedError> cause_;
};

}  // namespace zq_daemon_process
