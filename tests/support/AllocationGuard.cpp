// The render guard of the test build: the global allocation functions are
// replaced so that heap use on a rendering thread is noted as an audio-thread
// fault, and every fault (these, the tracked allocator's and the guarded
// mutexes') made outside an ExpectedRenderFaults scope is described once and
// fails the running test through a GoogleTest listener.
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

// Present in sanitizer builds only; prints the calling thread's stack.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace
{
using AM_STD::AudioThreadFault;
constexpr int kKinds = AM_STD::kAudioThreadFaultKinds;

std::atomic<int> g_expectedDepth{0};
// Faults of the running test outside any expectation, by kind.
std::atomic<uint64_t> g_unexpected[kKinds];
// The first of them, described once per test without allocating.
std::atomic<bool> g_described{false};
std::atomic<bool> g_descriptionReady{false};
char g_description[512];
thread_local bool t_describing = false;

const char* faultText(AudioThreadFault fault)
{
    switch (fault)
    {
        case AudioThreadFault::allocation:
            return "allocated";
        case AudioThreadFault::release:
            return "freed";
        case AudioThreadFault::blockingLock:
            return "took a blocking lock";
    }
    return "faulted";
}

// Runs on the faulting thread, inside operator new or a mutex's lock: it
// formats into static storage and writes with write(2), nothing else.
void onFault(AudioThreadFault fault, const char* file, int line) noexcept
{
    if (g_expectedDepth.load(std::memory_order_acquire) > 0)
        return;
    g_unexpected[static_cast<int>(fault)].fetch_add(1, std::memory_order_relaxed);
    if (t_describing || g_described.exchange(true, std::memory_order_acq_rel))
        return;
    t_describing = true;
    const int length =
        file ? std::snprintf(g_description, sizeof g_description, "a rendering thread %s at %s:%d",
                             faultText(fault), file, line)
             : std::snprintf(g_description, sizeof g_description, "a rendering thread %s",
                             faultText(fault));
    g_descriptionReady.store(true, std::memory_order_release);
    if (length > 0)
    {
        static const char kPrefix[] = "render guard: ";
        (void)!write(2, kPrefix, sizeof kPrefix - 1);
        (void)!write(2, g_description,
                     static_cast<size_t>(length) < sizeof g_description
                         ? static_cast<size_t>(length)
                         : sizeof g_description - 1);
        (void)!write(2, "\n", 1);
    }
    if (__sanitizer_print_stack_trace)
        __sanitizer_print_stack_trace();
    t_describing = false;
}

// Fails the test during which a rendering thread faulted. Listeners hear
// the end of a test in reverse order, so this one, appended last, reports
// before the printer writes the result.
class RenderGuardListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        for (auto& count : g_unexpected)
            count.store(0, std::memory_order_relaxed);
        g_descriptionReady.store(false, std::memory_order_relaxed);
        g_described.store(false, std::memory_order_release);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        uint64_t counts[kKinds];
        uint64_t total = 0;
        for (int k = 0; k < kKinds; ++k)
            total += counts[k] = g_unexpected[k].load(std::memory_order_relaxed);
        if (total == 0)
            return;
        const std::string first =
            g_descriptionReady.load(std::memory_order_acquire) ? g_description : "(not described)";
        ADD_FAILURE() << "The render guard saw a rendering thread allocate "
                      << counts[static_cast<int>(AudioThreadFault::allocation)] << " time(s), free "
                      << counts[static_cast<int>(AudioThreadFault::release)]
                      << " time(s) and take a blocking lock "
                      << counts[static_cast<int>(AudioThreadFault::blockingLock)]
                      << " time(s); the first: " << first
                      << " (its stack is printed above in sanitizer builds)";
    }
};

void* allocate(std::size_t size, std::size_t alignment)
{
    if (AM_STD::onAudioThread())
        AM_STD::noteAudioThreadFault(AudioThreadFault::allocation, nullptr, 0);
    if (size == 0)
        size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void releaseBlock(void* p) noexcept
{
    if (p && AM_STD::onAudioThread())
        AM_STD::noteAudioThreadFault(AudioThreadFault::release, nullptr, 0);
    std::free(p);
}
} // namespace

namespace qxr_test
{
uint64_t renderThreadAllocations()
{
    return AM_STD::audioThreadFaults(AudioThreadFault::allocation);
}

ExpectedRenderFaults::ExpectedRenderFaults()
{
    for (int k = 0; k < kKinds; ++k)
        start[k] = AM_STD::audioThreadFaults(static_cast<AudioThreadFault>(k));
    g_expectedDepth.fetch_add(1, std::memory_order_acq_rel);
}

ExpectedRenderFaults::~ExpectedRenderFaults()
{
    g_expectedDepth.fetch_sub(1, std::memory_order_acq_rel);
}

uint64_t ExpectedRenderFaults::count(AudioThreadFault fault) const
{
    return AM_STD::audioThreadFaults(fault) - start[static_cast<int>(fault)];
}

void installRenderGuard()
{
    AM_STD::setAudioThreadFaultHandler(&onFault);
    testing::UnitTest::GetInstance()->listeners().Append(new RenderGuardListener);
}
} // namespace qxr_test

void* operator new(std::size_t size)
{
    return allocate(size, 0);
}
void* operator new[](std::size_t size)
{
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size, 0);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size, static_cast<std::size_t>(alignment));
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return operator new(size, alignment, std::nothrow);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    releaseBlock(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    releaseBlock(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    releaseBlock(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    releaseBlock(p);
}
void operator delete(void* p) noexcept
{
    releaseBlock(p);
}
void operator delete[](void* p) noexcept
{
    releaseBlock(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    releaseBlock(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    releaseBlock(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    releaseBlock(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    releaseBlock(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    releaseBlock(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    releaseBlock(p);
}
