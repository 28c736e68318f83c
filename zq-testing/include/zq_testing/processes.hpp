#pragma once
// What a test can tell about another process from /proc, whether or not it is the test's child.

#include <sys/types.h>

namespace zq_testing {

// Whether `pid` has ended: gone from /proc, or a zombie its parent has not reaped yet.
bool has_exited(pid_t pid);

}  // namespace zq_testing
