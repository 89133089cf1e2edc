// Running a step of a test as a user without root's file rights, so that
// permission bits count also when the tests run as root.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace qxr_test
{

// Runs the step on a thread of its own that lacks the rights by which root
// reads, writes and searches any folder; threads it starts lack them too.
// Capabilities belong to a thread, so the test's other threads keep theirs.
template <typename Step>
void withoutRootFileRights(Step step)
{
    std::thread(
        [&step]
        {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            if (::syscall(SYS_capget, &header, data) == 0)
            {
                data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
                ::syscall(SYS_capset, &header, data);
            }
            step();
        })
        .join();
}

} // namespace qxr_test
