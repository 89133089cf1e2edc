// Marks the threads that render audio, so that code reached from both sides
// can avoid blocking work (the log, allocation guards) while rendering, and
// counts what a rendering thread did that it must not (allocate, free, wait
// on a lock).
#pragma once

#include <cstdint>

namespace AM_STD
{

// Thread: any. True while the calling thread is inside an AudioThreadScope.
bool onAudioThread() noexcept;

// Thread: audio. Marks the calling thread as rendering for its lifetime;
// scopes nest.
class AudioThreadScope
{
public:
    AudioThreadScope() noexcept;
    ~AudioThreadScope();
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;

private:
    bool previous;
};

// What a rendering thread did that it must never do: each can wait on
// another thread (the heap's and the lock's own locks) or the system.
enum class AudioThreadFault
{
    allocation,   // a heap block taken
    release,      // a heap block given back
    blockingLock, // a lock taken that could have waited
};
constexpr int kAudioThreadFaultKinds = 3;

// Receives every fault on the thread that made it; `file` and `line` name the
// call site where it is known (else null and 0). It must neither allocate nor
// lock. The plug-in installs none and only counts; the test build installs
// one that fails the running test.
using AudioThreadFaultHandler = void (*)(AudioThreadFault fault, const char* file,
                                         int line) noexcept;
// Thread: any but audio. Null removes the handler.
void setAudioThreadFaultHandler(AudioThreadFaultHandler handler) noexcept;

// Thread: audio (callers check onAudioThread() first). Counts the fault and
// passes it to the handler.
void noteAudioThreadFault(AudioThreadFault fault, const char* file, int line) noexcept;

// Thread: any. Faults of one kind since the process started.
uint64_t audioThreadFaults(AudioThreadFault fault) noexcept;

} // namespace AM_STD
