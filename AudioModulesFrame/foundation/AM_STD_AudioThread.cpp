// The per-thread rendering mark.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"

namespace
{
// Initial-exec keeps the first access on a host's audio thread from
// allocating a TLS block for this dlopen'ed library.
[[gnu::tls_model("initial-exec")]] thread_local bool t_onAudioThread = false;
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

} // namespace AM_STD
