#pragma once
// The stand-in's log lines. Each goes to standard error as "dezuvov: <text>"; as the local daemon
// of a desktop it also goes to the daemon's JSON-lines file in the shell's log folder, through
// the product's own logging set-up, so that a user finds it where the app's logs are (and in the
// app's diagnostic archive). A line never carries copied content nor a token.

#include <optional>
#include <string>
#include <zq_observability/init.hpp>
#include <zq_observability/log.hpp>

namespace fake_daemon {

// The target of every line the stand-in logs.
inline constexpr const char* kLogTarget = "fake_daemon";

// A warning: something the user may want to know about (a store set aside, a copy skipped).
void log_line(const std::string& text);
void log_line(zq_observability::Level level, const std::string& text);

// Starts the daemon's rolling "morvessa-daemon.json.<date>" files (seven kept) in the log folder
// the shell resolves for this environment. None when logging could not start; the reason has
// then been written to standard error, and the lines still go there.
std::optional<zq_observability::LoggingGuard> start_daemon_log_file();

}  // namespace fake_daemon
