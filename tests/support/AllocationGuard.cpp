// The render guard of the test build: every heap block taken or given back
// and every lock that can wait, on a thread marked as rendering, is noted as
// an audio-thread fault, and every fault (these, the tracked allocator's and
// the guarded mutexes') made outside an ExpectedRenderFaults scope is
// described once and fails the running test through a GoogleTest listener.
//
// The heap is watched at the C allocation functions, which operator new and
// every library reach too: in sanitizer builds through the sanitizer
// allocator's hooks (the sanitizer owns malloc there), elsewhere by
// replacing malloc, calloc, realloc, free and the aligned forms with
// forwarders to the C library's own. Blocking locks are watched by replacing
// the POSIX mutex, read-write lock and condition waits with forwarders to
// the next definition (the C library's, or the thread sanitizer's). Try-locks
// never wait and stay unwatched, and so does the event queue's spin flag.
#include "support/AllocationGuard.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QXR_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QXR_SANITIZER_HEAP 1
#endif
#endif

// NOLINTBEGIN(bugprone-reserved-identifier): the sanitizers' own entry points
// Present in sanitizer builds only; prints the calling thread's stack.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));
// Present in sanitizer builds only; calls the hooks after each allocation and
// before each release of the sanitizer's heap.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));
// NOLINTEND(bugprone-reserved-identifier)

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
// A fault that the tree's own guards (the tracked allocator, the guarded
// mutexes) noted on this thread, whose heap call or lock is still to come:
// the guard here lets that one call pass, so that one fault counts once.
thread_local bool t_announced[kKinds] = {};
thread_local bool t_noting = false;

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

// Runs on the faulting thread, inside a heap call or a lock: it
// formats into static storage and writes with write(2), nothing else.
void onFault(AudioThreadFault fault, const char* file, int line) noexcept
{
    if (!t_noting)
        t_announced[static_cast<int>(fault)] = true;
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

// Notes a heap call or a blocking lock of the calling thread when it renders.
void noteCall(AudioThreadFault fault) noexcept
{
    // What the guard's own report does (the sanitizer's stack printer) is
    // not the test's.
    if (!AM_STD::onAudioThread() || t_describing)
        return;
    bool& announced = t_announced[static_cast<int>(fault)];
    if (announced)
    {
        announced = false;
        return;
    }
    t_noting = true;
    AM_STD::noteAudioThreadFault(fault, nullptr, 0);
    t_noting = false;
}

#ifdef QXR_SANITIZER_HEAP
void onHeapBlockTaken(const volatile void*, std::size_t) noexcept
{
    noteCall(AudioThreadFault::allocation);
}

void onHeapBlockGiven(const volatile void* block) noexcept
{
    if (block)
        noteCall(AudioThreadFault::release);
}
#endif

// The next definition of a replaced function: the C library's, or the
// sanitizer's interceptor in front of it. Each is looked up when first
// called or when the guard is installed, before any test runs, so that no
// rendering thread calls dlsym (which uses the heap).
void* next(const char* name, std::atomic<void*>& slot) noexcept
{
    void* function = slot.load(std::memory_order_acquire);
    if (!function)
    {
        function = dlsym(RTLD_NEXT, name);
        if (!function)
        {
            static const char kMissing[] = "render guard: a replaced function has no next one\n";
            (void)!write(2, kMissing, sizeof kMissing - 1);
            std::abort();
        }
        slot.store(function, std::memory_order_release);
    }
    return function;
}
} // namespace

// The POSIX functions that can block: mutex locks, read-write locks and
// condition waits (result, name, parameters, arguments).
#define QXR_BLOCKING_FUNCTIONS(X)                                                                  \
    X(int, pthread_mutex_lock, (pthread_mutex_t * mutex), (mutex))                                 \
    X(int, pthread_mutex_timedlock, (pthread_mutex_t * mutex, const struct timespec* until),       \
      (mutex, until))                                                                              \
    X(int, pthread_mutex_clocklock,                                                                \
      (pthread_mutex_t * mutex, clockid_t clock, const struct timespec* until),                    \
      (mutex, clock, until))                                                                       \
    X(int, pthread_rwlock_rdlock, (pthread_rwlock_t * lock), (lock))                               \
    X(int, pthread_rwlock_wrlock, (pthread_rwlock_t * lock), (lock))                               \
    X(int, pthread_rwlock_timedrdlock, (pthread_rwlock_t * lock, const struct timespec* until),    \
      (lock, until))                                                                               \
    X(int, pthread_rwlock_timedwrlock, (pthread_rwlock_t * lock, const struct timespec* until),    \
      (lock, until))                                                                               \
    X(int, pthread_cond_wait, (pthread_cond_t * condition, pthread_mutex_t * mutex),               \
      (condition, mutex))                                                                          \
    X(int, pthread_cond_timedwait,                                                                 \
      (pthread_cond_t * condition, pthread_mutex_t * mutex, const struct timespec* until),         \
      (condition, mutex, until))                                                                   \
    X(int, pthread_cond_clockwait,                                                                 \
      (pthread_cond_t * condition, pthread_mutex_t * mutex, clockid_t clock,                       \
       const struct timespec* until),                                                              \
      (condition, mutex, clock, until))

#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
// The thread sanitizer's heap calls no hook for its aligned forms: they are
// replaced here, in front of its own (a library of its own with GCC).
#define QXR_ALIGNED_FUNCTIONS(X)                                                                   \
    X(int, posix_memalign, (void** block, std::size_t alignment, std::size_t size),                \
      (block, alignment, size))                                                                    \
    X(void*, aligned_alloc, (std::size_t alignment, std::size_t size), (alignment, size))          \
    X(void*, memalign, (std::size_t alignment, std::size_t size), (alignment, size))               \
    X(void*, valloc, (std::size_t size), (size))                                                   \
    X(void*, pvalloc, (std::size_t size), (size))
#else
#define QXR_ALIGNED_FUNCTIONS(X)
#endif

#define QXR_SLOT(result, name, params, args) std::atomic<void*> g_next_##name{nullptr};
QXR_BLOCKING_FUNCTIONS(QXR_SLOT)
QXR_ALIGNED_FUNCTIONS(QXR_SLOT)
#undef QXR_SLOT

// A forwarder that notes the fault first.
// NOLINTBEGIN(bugprone-macro-parentheses): params and args are parenthesised lists
#define QXR_FORWARDER(fault, result, name, params, args)                                           \
    extern "C" __attribute__((visibility("default"))) result name params                           \
    {                                                                                              \
        noteCall(fault);                                                                           \
        using Function = result(*) params;                                                         \
        return reinterpret_cast<Function>(next(#name, g_next_##name)) args;                        \
    }
// NOLINTEND(bugprone-macro-parentheses)
#define QXR_BLOCKING(result, name, params, args)                                                   \
    QXR_FORWARDER(AudioThreadFault::blockingLock, result, name, params, args)
#define QXR_ALIGNED(result, name, params, args)                                                    \
    QXR_FORWARDER(AudioThreadFault::allocation, result, name, params, args)
QXR_BLOCKING_FUNCTIONS(QXR_BLOCKING)
QXR_ALIGNED_FUNCTIONS(QXR_ALIGNED)
#undef QXR_BLOCKING
#undef QXR_ALIGNED
#undef QXR_FORWARDER

#ifndef QXR_SANITIZER_HEAP
// Without a sanitizer the C library's heap serves every call, through its
// own entry points.
// NOLINTBEGIN(bugprone-reserved-identifier): the C library's own entry points
extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* block, std::size_t size);
    void __libc_free(void* block);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
    void* __libc_valloc(std::size_t size);
    void* __libc_pvalloc(std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

#define QXR_HEAP extern "C" __attribute__((visibility("default")))

QXR_HEAP void* malloc(std::size_t size)
{
    noteCall(AudioThreadFault::allocation);
    return __libc_malloc(size);
}

QXR_HEAP void* calloc(std::size_t count, std::size_t size)
{
    noteCall(AudioThreadFault::allocation);
    return __libc_calloc(count, size);
}

QXR_HEAP void* realloc(void* block, std::size_t size)
{
    noteCall(AudioThreadFault::allocation);
    if (block)
        noteCall(AudioThreadFault::release);
    return __libc_realloc(block, size);
}

QXR_HEAP void free(void* block)
{
    if (block)
        noteCall(AudioThreadFault::release);
    __libc_free(block);
}

QXR_HEAP void* memalign(std::size_t alignment, std::size_t size)
{
    noteCall(AudioThreadFault::allocation);
    return __libc_memalign(alignment, size);
}

QXR_HEAP void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    noteCall(AudioThreadFault::allocation);
    return __libc_memalign(alignment, size);
}

QXR_HEAP int posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    noteCall(AudioThreadFault::allocation);
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* taken = __libc_memalign(alignment, size);
    if (!taken)
        return ENOMEM;
    *block = taken;
    return 0;
}

QXR_HEAP void* valloc(std::size_t size)
{
    noteCall(AudioThreadFault::allocation);
    return __libc_valloc(size);
}

QXR_HEAP void* pvalloc(std::size_t size)
{
    noteCall(AudioThreadFault::allocation);
    return __libc_pvalloc(size);
}
#undef QXR_HEAP
#endif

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
#ifdef QXR_SANITIZER_HEAP
    if (!__sanitizer_install_malloc_and_free_hooks ||
        !__sanitizer_install_malloc_and_free_hooks(&onHeapBlockTaken, &onHeapBlockGiven))
    {
        static const char kNoHooks[] = "render guard: the sanitizer took no allocation hooks\n";
        (void)!write(2, kNoHooks, sizeof kNoHooks - 1);
        std::abort();
    }
#endif
#define QXR_LOOK_UP(result, name, params, args) next(#name, g_next_##name);
    QXR_BLOCKING_FUNCTIONS(QXR_LOOK_UP)
    QXR_ALIGNED_FUNCTIONS(QXR_LOOK_UP)
#undef QXR_LOOK_UP
    AM_STD::setAudioThreadFaultHandler(&onFault);
    testing::UnitTest::GetInstance()->listeners().Append(new RenderGuardListener);
}
} // namespace qxr_test
