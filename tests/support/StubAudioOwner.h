// An audio owner for modules run outside an audio manager, in tests and
// benchmarks: a process context and a random generator of its own, no
// parameters and no host. Header-only and free of GoogleTest.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cstdint>

namespace qxr_test
{

class StubAudioOwner : public AM_AudioOwner
{
public:
    AM_ProcessContext* getProcessContext() override { return &context; }
    int32_t findParameterIndex(int32_t, int32_t) override { return -1; }
    ParamInfo* getParamInfo(int32_t, bool) override { return nullptr; }
    float getParameterValue(int32_t, bool) override { return 0.0f; }
    void setParameterValue(int32_t, float, bool) override {}
    void callHost(int32_t, intptr_t) override {}
    AM_RandomGenerator& getRandomGenerator() override { return random; }

    AM_ProcessContext context;
    AM_RandomGenerator random;
};

} // namespace qxr_test
