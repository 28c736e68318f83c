#pragma once

namespace zq_webview {
// Starts a detached copy of this process with the same arguments.
void spawn_successor();
}  // namespace zq_webview
