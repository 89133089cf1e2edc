// Marks the threads that render audio, so that code reached from both sides
// can avoid blocking work (the log, allocation guards) while rendering.
#pragma once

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

} // namespace AM_STD
