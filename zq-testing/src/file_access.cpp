#include "zq_testing/file_access.hpp"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zq_testing {

namespace {

// The raw calls: libcap is not among the project's libraries, and two words of bits need none.
bool get_caps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool set_caps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned bit(int capability) {
    return 1u << (capability % 32);
}

}  // namespace

WithoutFileAccessOverride::WithoutFileAccessOverride() {
    __user_cap_data_struct data[2] = {};
    if (!get_caps(data)) {
        failure_ = std::string("capget: ") + std::strerror(errno);
        return;
    }
    saved_effective_[0] = data[0].effective;
    saved_effective_[1] = data[1].effective;
    static_assert(CAP_DAC_OVERRIDE < 32 && CAP_DAC_READ_SEARCH < 32);
    data[0].effective &= ~(bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH));
    if (!set_caps(data)) {
        failure_ = std::string("capset: ") + std::strerror(errno);
        return;
    }
    dropped_ = true;
}

WithoutFileAccessOverride::~WithoutFileAccessOverride() {
    if (!dropped_) return;
    __user_cap_data_struct data[2] = {};
    if (!get_caps(data)) return;
    data[0].effective = saved_effective_[0];
    data[1].effective = saved_effective_[1];
    set_caps(data);
}

}  // namespace zq_testing
