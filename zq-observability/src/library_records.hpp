#pragma once

namespace zq_observability::detail {

// Sends the records of libraries that log through GLib into the installed pipeline, under the
// target "log::<domain>". Done once per process; later calls do nothing.
void forward_glib_records();

}  // namespace zq_observability::detail
