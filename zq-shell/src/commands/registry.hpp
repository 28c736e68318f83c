#pragma once
// The one list of the pages' 60 commands. The dispatcher answers exactly these names, in this
// order of comparison, and the bindings export describes exactly these.

#include <boost/asio/any_io_executor.hpp>
#include <vector>
#include <zq_shell/command_registry.hpp>
#include <zq_webview/app.hpp>

#include "commands/invocation.hpp"

namespace zq_shell::command_registry {

const std::vector<commands::CommandSpec>& command_list();

// Handles one invocation: answers `get_shell_pid` and `mark_main_window_ready` on the calling
// thread, hands every other known command to a detached task on `executor`, and returns false for
// an unknown name without answering it.
bool dispatch_command(zq_webview::App& app, zq_webview::Invocation invocation,
                      const boost::asio::any_io_executor& executor);

// The bridge's command handler: dispatch_command, and "Command {} not found" for unknown names.
zq_webview::CommandHandler make_command_handler(boost::asio::any_io_executor executor);

}  // namespace zq_shell::command_registry
