// The per-thread rendering mark and the count of audio-thread faults.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"

#include <atomic>

namespace
{
// Initial-exec keeps the first access on a host's audio thread from
// allocating a TLS block for this dlopen'ed library.
[[gnu::tls_model("initial-exec")]] thread_local bool t_onAudioThread = false;

// Zero at load and trivially destructible, so that faults noted by
// exit-time code still find them.
std::atomic<uint64_t> g_faults[AM_STD::kAudioThreadFaultKinds];
std::atomic<AM_STD::AudioThreadFaultHandler> g_handler{nullptr};
} // namespace

namespace AM_STD
{

bool onAudioThread() noexcept
{
    return t_onAudioThread;
}

AudioThreadScope::AudioThreadScope() noexcept : previous(t_onAudioThread)
{
    t_onAudioThread = true;
}

AudioThreadScope::~AudioThreadScope()
{
    t_onAudioThread = previous;
}

void setAudioThreadFaultHandler(AudioThreadFaultHandler handler) noexcept
{
    g_handler.store(handler, std::memory_order_release);
}

void noteAudioThreadFault(AudioThreadFault fault, const char* file, int line) noexcept
{
    g_faults[static_cast<int>(fault)].fetch_add(1, std::memory_order_relaxed);
    if (const AudioThreadFaultHandler handler = g_handler.load(std::memory_order_acquire))
        handler(fault, file, line);
}

uint64_t audioThreadFaults(AudioThreadFault fault) noexcept
{
    return g_faults[static_cast<int>(fault)].load(std::memory_order_relaxed);
}

} // namespace AM_STD
