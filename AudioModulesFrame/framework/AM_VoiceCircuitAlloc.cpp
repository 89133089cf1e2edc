// Voice allocation of the voice circuit: the census of the cluster heads,
// which cluster a note takes (idle, releasing, doubled or pedal-held notes,
// the nearest doubled note), the polyphony limit, note-offs, the mono-like
// modes with their note priorities and the stuck-voice guard. Every decision
// only schedules: it writes a voice's state and the 16-sample block of the
// chunk at which the change takes effect.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cmath>
#include <cstring>

namespace
{

int32_t roundKey(float note)
{
    return static_cast<int32_t>(std::floor(note + 0.5f));
}

} // namespace

// ------------------------------------------------------------ census

void AM_VoiceCircuit::takeVoiceCensus(Census& census)
{
    std::memset(&census, 0, sizeof census);
    for (StateCensus& entry : census.states)
        entry.oldest = entry.newest = -1;
    const int32_t stack = stackSize();
    const int32_t clusters = getMaxVoiceClusters();
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
    {
        const int32_t head = c * stack;
        const voiceData& d = voice(head);
        if (d.state < 0 || d.state > 7 || d.state == 2)
            continue;
        // A start that already took its note-off counts with the releases:
        // its key is up, so a new note takes it, and the polyphony limit
        // fades it, before any voice of a key still held.
        const int32_t state = d.state == voiceData::startScheduled && d.releasePending
                                  ? static_cast<int32_t>(voiceData::releaseScheduled)
                                  : d.state;
        StateCensus& entry = census.states[state];
        ++entry.count;
        if (entry.oldest < 0 || d.age < entry.oldestAge)
        {
            entry.oldest = head;
            entry.oldestAge = d.age;
        }
        if (entry.newest < 0 || d.age > entry.newestAge)
        {
            entry.newest = head;
            entry.newestAge = d.age;
        }
    }

    // The holding candidate: the oldest head of the note held most often;
    // else the oldest head whose key only the pedal holds.
    int32_t best = -1;
    int32_t bestCount = 0;
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
    {
        const voiceData& d = voice(c * stack);
        if (d.state != voiceData::held)
            continue;
        int32_t count = 0;
        int32_t oldest = -1;
        for (int32_t o = 0; o < clusters && o * stack < kMaxVoices; ++o)
        {
            const voiceData& other = voice(o * stack);
            if (other.state != voiceData::held || other.channel != d.channel ||
                other.key1 != d.key1)
                continue;
            ++count;
            if (oldest < 0 || other.age < voice(oldest).age)
                oldest = o * stack;
        }
        if (count < 2)
            continue;
        if (count > bestCount)
        {
            best = oldest;
            bestCount = count;
        }
        else if (count == bestCount && oldest != best && voice(oldest).age < voice(0).age)
        {
            best = oldest;
        }
    }
    if (best < 0)
    {
        for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
        {
            const int32_t head = c * stack;
            const voiceData& d = voice(head);
            if (d.state != voiceData::held)
                continue;
            const ChannelData& ch = channels[d.channel & 15];
            const int32_t key = d.key1 & 127;
            if (ch.deferred[key] > 0 && ch.deferred[key] == ch.keysDown[key] &&
                (best < 0 || d.age < voice(best).age))
                best = head;
        }
    }
    census.states[2].oldest = best;
    census.states[2].count = best >= 0 ? 1 : 0;
}

int32_t AM_VoiceCircuit::nearestNoteVoice(float note)
{
    const int32_t stack = stackSize();
    const int32_t clusters = getMaxVoiceClusters();
    // The held cluster heads that play key.
    const auto heldWithKey = [&](int32_t key)
    {
        int32_t count = 0;
        for (int32_t o = 0; o < clusters && o * stack < kMaxVoices; ++o)
            if (voice(o * stack).state == voiceData::held && voice(o * stack).key1 == key)
                ++count;
        return count;
    };
    int32_t largest = 0;
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
    {
        const voiceData& d = voice(c * stack);
        if (d.state != voiceData::held)
            continue;
        const int32_t count = heldWithKey(d.key1);
        largest = count > largest ? count : largest;
    }
    if (largest == 0)
        return -1;
    int32_t bestKey = -1;
    float bestDistance = 0.0f;
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
    {
        const voiceData& d = voice(c * stack);
        if (d.state != voiceData::held)
            continue;
        const int32_t count = heldWithKey(d.key1);
        const float distance = std::fabs(static_cast<float>(d.key1) - note);
        if (count == largest && (bestKey < 0 || distance < bestDistance))
        {
            bestKey = d.key1;
            bestDistance = distance;
        }
    }
    int32_t oldest = -1;
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
    {
        const voiceData& d = voice(c * stack);
        if (d.state == voiceData::held && d.key1 == bestKey &&
            (oldest < 0 || d.age < voice(oldest).age))
            oldest = c * stack;
    }
    return oldest;
}

int32_t AM_VoiceCircuit::findVoiceToSteal(float note)
{
    Census census;
    takeVoiceCensus(census);
    const int32_t order[] = {voiceData::idle, voiceData::fastReleasing,
                             voiceData::scheduleFastRelease, voiceData::released,
                             voiceData::releaseScheduled};
    for (const int32_t state : order)
        if (census.states[state].oldest >= 0)
            return census.states[state].oldest;
    if (census.holding() >= 0)
    {
        AM_STD::log("holding candidate: Voice %d, Note %d", census.holding(),
                    voice(census.holding()).key1);
        return census.holding();
    }
    const int32_t nearest = nearestNoteVoice(note);
    if (nearest >= 0)
        return nearest;
    if (census.states[voiceData::held].oldest >= 0)
    {
        AM_STD::log("ALERT! Voice To steal can't find nearest!");
        return census.states[voiceData::held].oldest;
    }
    if (census.states[voiceData::startScheduled].oldest >= 0)
    {
        AM_STD::log("found triggered");
        return census.states[voiceData::startScheduled].oldest;
    }
    return -1;
}

// ------------------------------------------------------------ mono-like modes

int32_t AM_VoiceCircuit::monoVoiceFor(int32_t channel)
{
    const AM_VoiceSettings& s = settings();
    const int32_t stack = stackSize();
    if (s.internalMode == kLegato || s.internalMode == kDuo)
    {
        if (channelVoice[channel] >= 0)
            return channelVoice[channel];
        Census census;
        takeVoiceCensus(census);
        const int32_t h = census.states[voiceData::scheduleFastRelease].newest;
        if (h >= 0)
        {
            voiceData& d = voice(h);
            if (d.tie)
                return h;
            if (d.channel == channel && d.playing >= 1 && d.pendingVelocity > 0)
            {
                channelVoice[channel] = h;
                for (int32_t k = 0; k < stack && h + k < kMaxVoices; ++k)
                    voice(h + k).tie = 1;
                return h;
            }
        }
    }
    if (s.continuousEnv && isMonoMode())
    {
        // A start of this chunk is not cancelled with continuing envelopes:
        // a later note of the chunk takes the same voice, or the notes of
        // a chord would each start a voice of their own.
        if (channelVoice[channel] >= 0)
            return channelVoice[channel];
        Census census;
        takeVoiceCensus(census);
        const int32_t fading = census.states[voiceData::scheduleFastRelease].newest;
        if (fading >= 0 && voice(fading).channel == channel)
            return fading;
        return census.states[voiceData::idle].newest;
    }
    return -1;
}

int32_t AM_VoiceCircuit::bestHeldNote(int32_t channel)
{
    const int32_t priority = settings().priority;
    const ChannelData& ch = channels[channel];
    int32_t best = -1;
    for (int32_t i = 0, at = ringHead; i < kRingSize; ++i, at = (at + kRingSize - 1) % kRingSize)
    {
        HeldNote& entry = ring[at];
        if (entry.channel != channel || entry.velocity <= 0.0f)
            continue;
        if (ch.keysDown[static_cast<int32_t>(entry.note) & 127] == 0)
        {
            entry.velocity = 0.0f;
            continue;
        }
        if (best < 0 || (priority == kLowest && entry.note < ring[best].note) ||
            (priority == kHighest && entry.note > ring[best].note))
            best = at;
    }
    return priority == kLast ? -1 : best;
}

bool AM_VoiceCircuit::heldRange(int32_t channel, float* lowest, float* highest)
{
    float low = 128.0f;
    float high = 0.0f;
    bool found = false;
    for (const HeldNote& entry : ring)
    {
        if (entry.channel != channel || entry.velocity <= 0.0f)
            continue;
        found = true;
        low = entry.note < low ? entry.note : low;
        high = entry.note > high ? entry.note : high;
    }
    *lowest = low;
    *highest = high;
    return found;
}

bool AM_VoiceCircuit::keyRange(int32_t channel, int32_t* lowest, int32_t* highest)
{
    const ChannelData& ch = channels[channel & 15];
    int32_t low = -1;
    int32_t high = -1;
    for (int32_t key = 0; key < kKeys; ++key)
    {
        if (ch.keysDown[key] <= 0)
            continue;
        if (low < 0)
            low = key;
        high = key;
    }
    *lowest = low;
    *highest = high;
    return low >= 0;
}

// A start that already took its note-off (a release waits for it) no
// longer sounds the note for the next note-off of the key: that one belongs
// to a later start of the same key.
bool AM_VoiceCircuit::headSounds(const voiceData& d, int32_t channel, int32_t key) const
{
    if (d.state == voiceData::startScheduled)
        return d.pendingChannel == channel && d.pendingOrder == 0 && !d.releasePending &&
               (d.pendingKey1 == key || d.pendingKey2 == key);
    return d.state == voiceData::held && d.channel == channel && d.stackIndex == 0 &&
           (d.key1 == key || d.key2 == key);
}

// Moves the mono voice to a note still held instead of releasing it; true
// when the note-off was consumed that way.
bool AM_VoiceCircuit::monoNoteOff(int32_t channel, float note, int32_t offset)
{
    const int32_t key = roundKey(note);
    const int32_t stack = stackSize();
    const int32_t clusters = getMaxVoiceClusters();
    int32_t sounding = -1;
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices && sounding < 0; ++c)
        if (headSounds(voice(c * stack), channel, key))
            sounding = c * stack;
    if (sounding < 0)
        return false;
    // Duo: the voice's two pitches follow the lowest and the highest key
    // down, so it plays on while any key of its channel is down (its
    // pitches move to the keys left when it is next processed).
    int32_t lowest = 0;
    int32_t highest = 0;
    if (settings().internalMode == kDuo && keyRange(channel, &lowest, &highest))
        return true;
    const int32_t chosen = fallBackEntry(channel, sounding);
    if (chosen < 0)
        return false;
    // The keys whose note-offs come at the same sample are let go together
    // (a host's region end, a chord lifted at once): the voice falls back
    // only to a key still down after all of them, so that it does not move
    // through keys being let go and restart the first of them.
    if (!settlingFallBacks)
    {
        fallBackNote[channel] = note;
        fallBackWaits[channel] = true;
        fallBacksWaiting = true;
        fallBackOffset = offset;
        return true;
    }
    const float heldNote = ring[chosen].note;
    const float heldVelocity = ring[chosen].velocity;
    releaseHeldEntry(chosen);
    handleEvent(AM_MidiEventType::kNote, channel, heldNote, heldVelocity, offset);
    return true;
}

// The held-note entry a mono voice sounding on the given head falls back
// to, by Note Priority; -1 when no key of the channel is left down for it.
int32_t AM_VoiceCircuit::fallBackEntry(int32_t channel, int32_t sounding)
{
    if (settings().priority == kLowest || settings().priority == kHighest)
        return bestHeldNote(channel);
    const ChannelData& ch = channels[channel];
    const voiceData& d = voice(sounding);
    const bool starting = d.state == voiceData::startScheduled;
    const int32_t key1 = starting ? d.pendingKey1 : d.key1;
    const int32_t key2 = starting ? d.pendingKey2 : d.key2;
    for (int32_t i = 0, at = ringHead; i < kRingSize; ++i, at = (at + kRingSize - 1) % kRingSize)
    {
        const HeldNote& entry = ring[at];
        const auto entryKey = static_cast<int32_t>(entry.note);
        if (entry.channel == channel && entry.velocity > 0.0f && entryKey != key1 &&
            entryKey != key2 && ch.keysDown[entryKey & 127] > 0)
            return at;
    }
    return -1;
}

// Before an event that is not a note-off of the waiting sample, and before
// a chunk: each waiting note-off is taken again with the keys as they are
// now, which moves the voice to a key still down or releases it.
void AM_VoiceCircuit::settleFallBacksBefore(int32_t type, float value, int32_t offset)
{
    if (fallBacksWaiting &&
        (type != AM_MidiEventType::kNote || value > 0.0f || offset != fallBackOffset))
        settleFallBacks();
}

void AM_VoiceCircuit::settleFallBacks()
{
    if (!fallBacksWaiting)
        return;
    fallBacksWaiting = false;
    settlingFallBacks = true;
    for (int32_t channel = 0; channel < kChannels; ++channel)
    {
        if (!fallBackWaits[channel])
            continue;
        fallBackWaits[channel] = false;
        handleNote(channel, fallBackNote[channel], 0.0f, fallBackOffset);
    }
    settlingFallBacks = false;
    compactHeldNotes();
}

// ------------------------------------------------------------ polyphony limit

void AM_VoiceCircuit::fastReleaseOldest(float note)
{
    const int32_t inUse = clustersInUse();
    const int32_t maximum = getMaxVoiceClusters();
    if (inUse >= maximum)
        return;
    const int32_t stack = stackSize();
    for (int32_t round = 0; round <= kMaxVoices; ++round)
    {
        Census census;
        takeVoiceCensus(census);
        const int32_t active = census.states[voiceData::startScheduled].count +
                               census.states[voiceData::held].count +
                               census.states[voiceData::releaseScheduled].count +
                               census.states[voiceData::released].count;
        if (active <= inUse)
            return;
        int32_t candidate = census.states[voiceData::released].oldest;
        if (candidate < 0)
            candidate = census.states[voiceData::releaseScheduled].oldest;
        if (candidate < 0)
            candidate = census.holding();
        if (candidate < 0 && census.states[voiceData::held].count > 0)
        {
            candidate = nearestNoteVoice(note);
            if (candidate < 0)
            {
                AM_STD::log("ALERT! Can't find doublette? (voiceForfastGateOff)");
                candidate = census.states[voiceData::held].oldest;
            }
        }
        if (candidate < 0)
            candidate = census.states[voiceData::startScheduled].oldest;
        if (candidate < 0)
        {
            AM_STD::log("AM_VoiceCircuit::releaseOldest() can't find a voice to fastGate ");
            AM_STD::log("ALERT! void AM_VoiceCircuit::fastReleaseOldest() can't find release "
                        "candidate");
            return;
        }
        for (int32_t k = 0; k < stack && candidate + k < kMaxVoices; ++k)
            fadeVoice(voice(candidate + k));
    }
}

void AM_VoiceCircuit::fadeVoice(voiceData& d)
{
    ++eventCounter;
    if (d.playing >= 1)
        d.state = voiceData::scheduleFastRelease;
    else
    {
        d.state = voiceData::idle;
        d.chunksTillNextEvent = voiceData::kIdle;
    }
    d.age = eventCounter;
}

// ------------------------------------------------------------ notes

void AM_VoiceCircuit::handleNote(int32_t channel, float note, float velocity, int32_t offset)
{
    const int32_t block = offset / 16;
    currentBlock = block;
    if (velocity > 0.0f)
        noteOn(channel, note, velocity, block);
    else
        noteOff(channel, note, offset, block);
}

// Mono-like modes, before a note-on of the channel: a start still waiting
// is cancelled, every voice sounding for the channel fades out quickly from
// the note's block, and voices already fading keep fading.
void AM_VoiceCircuit::fadeOutChannel(int32_t channel, int32_t block)
{
    const AM_VoiceSettings& s = settings();
    const int32_t mode = s.internalMode;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceData& d = voice(v);
        if (d.state == voiceData::startScheduled)
        {
            if (d.pendingChannel != channel || d.tie || s.continuousEnv)
                continue;
            // A start that was waiting is cancelled; a voice that still
            // sounds its earlier note fades out instead of stopping dead.
            d.pendingVelocity = 0;
            d.releasePending = 0;
            d.state = d.playing >= 1 ? voiceData::scheduleFastRelease : voiceData::idle;
            d.chunksTillNextEvent = voiceData::kCancelledStart;
            continue;
        }
        if (d.channel != channel || d.state == voiceData::idle)
            continue;
        if (d.playing == 2 || d.state == voiceData::fastReleasing ||
            d.state == voiceData::scheduleFastRelease)
        {
            d.chunksTillNextEvent = voiceData::kAfterFastRelease;
            continue;
        }
        ++eventCounter;
        d.age = eventCounter;
        if (d.playing == 0)
        {
            d.state = voiceData::idle;
            d.chunksTillNextEvent = voiceData::kIdle;
            continue;
        }
        d.state = voiceData::scheduleFastRelease;
        d.soundingAtStart = 1;
        d.chunksTillNextEvent = block;
        if (mode == kMono)
            d.tie = 0;
    }
}

void AM_VoiceCircuit::startAllocationAfresh()
{
    AM_ProcessContext* context = setupContext;
    if (!context || context->hostPlayStarts == playStartsSeen)
        return;
    playStartsSeen = context->hostPlayStarts;
    for (int32_t v = 0; v < kMaxVoices; ++v)
        if (voice(v).state != voiceData::idle)
            return;
    for (int32_t v = 0; v < kMaxVoices; ++v)
        voice(v).age = 0;
    eventCounter = 0;
    alternateValue = 1.0f;
    noise = AM_NoiseGenerator{};
    if (owner)
        owner->getRandomGenerator() = AM_RandomGenerator{};
    // The current voice leads the chunk's list: the voices start (and send
    // their gates) in the order a fresh instance's do.
    currentVoice = 0;
    context->currentVoice = 0;
    // A first note glides from where a fresh instance's does.
    startChannelNotesAfresh();
}

void AM_VoiceCircuit::noteOn(int32_t channel, float note, float velocity, int32_t block)
{
    startAllocationAfresh();
    ++eventCounter;
    const AM_VoiceSettings& s = settings();
    const int32_t mode = s.internalMode;
    const bool monoLike = isMonoMode();
    if ((mode == kMono || mode == kLegato) && s.priority != kLast)
    {
        const int32_t best = bestHeldNote(channel);
        if (best >= 0 && ring[best].note != note)
            return;
    }
    if (monoLike)
        fadeOutChannel(channel, block);

    float note1 = note;
    float note2 = note;
    if (monoLike && s.priority != kLast)
    {
        float lowest = 0.0f;
        float highest = 0.0f;
        if (heldRange(channel, &lowest, &highest))
            note1 = note2 = s.priority == kHighest ? highest : lowest;
    }
    int32_t v = findVoiceToSteal(note);
    const int32_t stack = stackSize();
    if (v >= 0 && (mode == kPoly || mode == kMono))
        for (int32_t k = 0; k < stack && v + k < kMaxVoices; ++k)
            voice(v + k).tie = 0;
    if (monoLike)
    {
        const int32_t mono = monoVoiceFor(channel);
        if (mono >= 0)
            v = mono;
    }
    if (v < 0)
    {
        AM_STD::log("ALERT! AM_VoiceCircuit::handleNote finds no voice for note %f", note);
        return;
    }
    if (monoLike)
        channelVoice[channel] = v;
    for (int32_t k = 0; k < stack && v + k < kMaxVoices; ++k)
    {
        voiceData& d = voice(v + k);
        ++eventCounter;
        d.releasePending = 0;
        d.wasFading = d.playing == 2 ? 1 : 0;
        d.state = voiceData::startScheduled;
        d.chunksTillNextEvent = block;
        d.age = eventCounter;
        d.pendingChannel = channel;
        d.pendingOrder = k;
        d.pendingKey1 = roundKey(note1);
        d.pendingKey2 = roundKey(note2);
        d.pendingNote1 = note1;
        d.pendingNote2 = note2;
        d.pendingVelocity = static_cast<int32_t>(velocity);
    }
    fastReleaseOldest(note);
}

void AM_VoiceCircuit::noteOff(int32_t channel, float note, int32_t offset, int32_t block)
{
    ++eventCounter;
    const int32_t key = roundKey(note);
    const int32_t stack = stackSize();
    const int32_t clusters = getMaxVoiceClusters();
    int32_t sounding = 0;
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
        if (headSounds(voice(c * stack), channel, key))
            ++sounding;
    const int32_t down = channels[channel].keysDown[key & 127];
    if (down >= sounding && down > 0)
        return;
    if (isMonoMode() && monoNoteOff(channel, note, offset))
        return;
    // A head about to fade out that still holds the note lets go of it. The
    // note-off is spent on it only when no other head sounds the note: the
    // fading head is not among those counted above, so when others sound the
    // note, they sound it more often than its key is still down, and one of
    // them is released below (a key struck again under the pedal while the
    // polyphony limit fades one of its earlier voices, the pedal lifted then).
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
    {
        voiceData& d = voice(c * stack);
        if (d.state == voiceData::scheduleFastRelease && d.pendingVelocity > 0 &&
            d.channel == channel && (d.key1 == key || d.key2 == key))
        {
            d.pendingVelocity = 0;
            if (sounding == 0)
                return;
            break;
        }
    }
    int32_t best = -1;
    for (int32_t c = 0; c < clusters && c * stack < kMaxVoices; ++c)
    {
        const int32_t head = c * stack;
        const voiceData& d = voice(head);
        if (!headSounds(d, channel, key))
            continue;
        if (best < 0 || d.state > voice(best).state ||
            (d.state == voice(best).state && d.age < voice(best).age))
            best = head;
    }
    if (best < 0)
        return;
    for (int32_t k = 0; k < stack && best + k < kMaxVoices; ++k)
    {
        voiceData& d = voice(best + k);
        ++eventCounter;
        if (d.state == voiceData::startScheduled)
        {
            const int32_t delay = block - d.chunksTillNextEvent;
            d.releasePending = 1;
            d.releaseDelay = delay > 4 ? delay : 4;
            continue;
        }
        d.age = eventCounter;
        d.state = voiceData::releaseScheduled;
        d.chunksTillNextEvent = block;
        d.pendingVelocity = 0;
        d.releasePending = 0;
    }
}

// A voice that sounds its note although no key holds it any more (a
// note-off that went astray) is released at the start of the next chunk.
void AM_VoiceCircuit::checkStuckVoice(int32_t v)
{
    voiceData& d = voice(v);
    if (d.playing < 1 || keyCounter[guardedKey(d) & 127] != 0)
        return;
    // A duo voice sounds two keys: it is stuck only when neither is down,
    // and only when no key of its channel is down either, since its keys
    // move to the lowest and the highest key down when it is processed
    // (both outer keys of three let go in one chunk).
    if (settings().internalMode == kDuo)
    {
        const int32_t channel = d.state == voiceData::startScheduled ? d.pendingChannel : d.channel;
        int32_t lowest = 0;
        int32_t highest = 0;
        if (keyCounter[guardedKey(d, true) & 127] != 0 || keyRange(channel, &lowest, &highest))
            return;
    }
    if (d.state == voiceData::startScheduled)
    {
        if (!d.releasePending)
        {
            d.releasePending = 1;
            d.releaseDelay = 4;
        }
        return;
    }
    if (d.state != voiceData::held || d.chunksTillNextEvent < voiceData::kNothingScheduled)
        return;
    stamp(d);
    d.state = voiceData::releaseScheduled;
    d.chunksTillNextEvent = 0;
    d.pendingVelocity = 0;
}
