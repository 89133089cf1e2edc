// What an audio object needs of the audio manager that created it: the
// process context, parameter access by global index, the host callback, the
// random generator that the modules share, the tuning master, the event
// queue and the lookups the voice circuit makes. The audio manager
// implements this face; tests implement it with a small table of their own.
#pragma once

#include "AudioModulesFrame/framework/AM_HostCodes.h"

#include <bit>
#include <cstdint>

class AM_CircuitObject;
struct AM_ProcessContext;
struct ParamInfo;

namespace AM_Platform
{
class ITuningMaster;
}

// The modules' random generator: two 32-bit words that each step advances
// as s = (s & 0xFFFF) x k + (s >> 16), with k 36969 and 18000.
struct AM_RandomGenerator
{
    int32_t s1 = 0x56CA39;
    int32_t s2 = 0x3E174BE;

    // A float in [1, 2) whose mantissa holds the low 23 bits of
    // (s1 << 16) + s2. Arithmetic wraps as in two's complement.
    float next()
    {
        s1 = static_cast<int32_t>(static_cast<uint32_t>(s1 & 0xFFFF) * 36969u +
                                  static_cast<uint32_t>(s1 >> 16));
        s2 = static_cast<int32_t>(static_cast<uint32_t>(s2 & 0xFFFF) * 18000u +
                                  static_cast<uint32_t>(s2 >> 16));
        const uint32_t bits =
            (((static_cast<uint32_t>(s1) << 16) + static_cast<uint32_t>(s2)) & 0x7FFFFFu) |
            0x3F800000u;
        return std::bit_cast<float>(bits);
    }
};

// The additive noise generator of the voice circuit (and of the modules that
// draw from it the same way): each draw adds 0x3336A4C3 to the addend and
// sets the state to (state XOR 0x8C52F) + addend. Both words start at 0.
struct AM_NoiseGenerator
{
    uint32_t state = 0;
    uint32_t addend = 0;

    // The float in [1, 2) whose mantissa is the low 23 bits of the new
    // state.
    float next()
    {
        addend += 0x3336A4C3u;
        state = (state ^ 0x8C52Fu) + addend;
        return std::bit_cast<float>((state & 0x7FFFFFu) | 0x3F800000u);
    }
};

// Thread: any. One step of the process-wide noise generator, which works as
// AM_NoiseGenerator on two words shared by the whole process (both 0 at
// load; relaxed atomics, no lock): the uniform float in [0, 1).
float AM_processNoise();

class AM_AudioOwner
{
public:
    virtual ~AM_AudioOwner() = default;

    // Thread: any. The instance's process context, or null before engage.
    virtual AM_ProcessContext* getProcessContext() = 0;
    // Global parameter index of a module's local parameter, or -1.
    virtual int32_t findParameterIndex(int32_t moduleIndex, int32_t localIndex) = 0;
    // Descriptor of a parameter by internal (published false) or published
    // index; null for an unknown index.
    virtual ParamInfo* getParamInfo(int32_t index, bool published) = 0;
    // Thread: audio or user interface (wherever parameters are set).
    virtual float getParameterValue(int32_t index, bool published) = 0;
    // Thread: audio or user interface. Sets without publishing to the host.
    virtual void setParameterValue(int32_t index, float value, bool published) = 0;
    // Calls the host callback with one of AM_HostCode and its value.
    virtual void callHost(int32_t code, intptr_t value) = 0;
    // Hook for the routing parameters of circuits; nothing in this system
    // acts on it.
    virtual void onCircuitParameter(AM_CircuitObject* circuit, int32_t index, int32_t value)
    {
        (void)circuit;
        (void)index;
        (void)value;
    }
    // Thread: the thread that edits the instance.
    virtual AM_RandomGenerator& getRandomGenerator() = 0;

    // Thread: any. The tuning master the voice circuit asks for note
    // pitches; null means standard tuning.
    virtual AM_Platform::ITuningMaster* getTuningMaster() { return nullptr; }
    // Thread: any. Queues an event (type, channel, number, value, sample
    // offset in the coming block) for the next render, as MIDI input does.
    // An owner without an event queue drops it.
    virtual void queueMidiEvent(int32_t type, int32_t channel, float number, float value,
                                int32_t offset)
    {
        (void)type;
        (void)channel;
        (void)number;
        (void)value;
        (void)offset;
    }
    // Thread: the thread that resets the modules. Whether a reset is a full
    // one: the voices then restart their envelopes at their next note.
    virtual bool wantsFullReset() { return true; }
    // Thread: the thread that resets the modules. Whether the reset comes
    // with the host's transport starting while its processing runs on: the
    // signal then keeps flowing through the modules, which clear what they
    // kept of earlier sound (echoes) but keep the filter states that only
    // shape the signal passing through (a resampler's), so that it runs on
    // without a step.
    virtual bool isPlayStartReset() { return false; }
    // Thread: the thread that resets the modules. The index of the
    // modulation source (and bus lane) of that name, 0 when there is none.
    virtual int32_t findModSource(const char* name)
    {
        (void)name;
        return 0;
    }
};
