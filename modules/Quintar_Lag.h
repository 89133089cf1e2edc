// The parameter module of the oscillator voice's lag ("Lag1: Lag1", index
// 0): two input sources and an attack and a release time of lag `index`,
// kept in the voice's parameter block as one {Input, Input2} and one
// {Attack, Release} pair per lag.
//
// Thread: as every child of the oscillator voice.
#pragma once

#include "modules/Quintar_OscChild.h"

#include <atomic>

class Quintar_Lag : public Quintar_OscChild
{
public:
    static constexpr int32_t kParameterCount = 4;
    // The table has a Label row after the four parameters; it is not
    // offered, and the label stays inside the object.
    static constexpr int32_t kTableRows = 5;

    enum Parameter : int32_t
    {
        kInput = 0,
        kInput2 = 1,
        kAttack = 2,
        kRelease = 3,
        kLabel = 4,
    };

    // index: the lag, 0 or 1. Counts the live lags of the process.
    Quintar_Lag(AM_AudioOwner* owner, const char* name, AM_AudioObject* oscillatorVoice,
                int32_t index);
    ~Quintar_Lag() override;

    // Null outside the table.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;

    static int32_t liveCount();

private:
    static std::atomic<int32_t> s_liveCount;
};
