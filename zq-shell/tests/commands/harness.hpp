#pragma once
// A headless application with the command dispatcher installed and a real Asio pool behind it;
// pages' calls go through the same bridge entry as in the shell.

#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <future>
#include <zq_webview/app.hpp>
#include <zq_webview/headless.hpp>

#include "commands/registry.hpp"

namespace zq_shell::testing {

struct Reply {
    bool ok = false;
    boost::json::value value;
};

class CommandHarness {
  public:
    CommandHarness() : backend_(zq_webview::make_headless_backend()), app_(backend_) {
        zq_webview::Handlers handlers;
        handlers.command = command_registry::make_command_handler(pool_.get_executor());
        app_.set_handlers(std::move(handlers));
    }
    ~CommandHarness() { pool_.join(); }

    zq_webview::App& app() { return app_; }
    zq_webview::HeadlessBackend& backend() { return *backend_; }

    std::future<Reply> call_async(const std::string& label, const std::string& command,
                                  boost::json::object args = {}) {
        auto promise = std::make_shared<std::promise<Reply>>();
        auto future = promise->get_future();
        backend_->page_invoke(label, command, std::move(args),
                              [promise](bool ok, boost::json::value v) {
                                  promise->set_value(Reply{ok, std::move(v)});
                              });
        return future;
    }

    Reply call(const std::string& command, boost::json::object args = {},
               const std::string& label = "main") {
        auto future = call_async(label, command, std::move(args));
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << command << " did not answer";
            return {};
        }
        return future.get();
    }

  private:
    boost::asio::thread_pool pool_{2};
    std::shared_ptr<zq_webview::HeadlessBackend> backend_;
    zq_webview::App app_;
};

inline boost::json::object args(std::string_view json_text) {
    return boost::json::parse(json_text).as_object();
}

}  // namespace zq_shell::testing
