#pragma once
// A folder nothing can write to, not even root (as the tests run): a read-only bind mount of the
// folder onto itself, made in a mount namespace of this process's own, so that only this process
// and the processes it starts from now on see it.

#include <filesystem>
#include <string>

namespace zq_testing {

// Puts this process in a mount namespace of its own (once; later calls repeat the outcome): empty
// on success, else why not. Threads started before keep the old namespace and never see mounts
// made in the new one, so a test whose code under test runs on worker threads calls this before
// they start (e.g. while the test program loads).
std::string enter_own_mount_namespace();

class ReadOnlyMount {
  public:
    explicit ReadOnlyMount(std::filesystem::path folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    // Empty when the folder is read-only now; otherwise why it could not be made so (a test
    // skips then: the machine does not let it mount).
    const std::string& failure() const { return failure_; }

  private:
    std::filesystem::path folder_;
    std::string failure_;
    bool mounted_ = false;
};

}  // namespace zq_testing
