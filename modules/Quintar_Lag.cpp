// The lag parameter module: its table and where each value lives.
#include "modules/Quintar_Lag.h"

#include <array>

// Atomic, so lags created and destroyed on different threads lose no count.
std::atomic<int32_t> Quintar_Lag::s_liveCount{0};

namespace
{

using Table = std::array<ParamInfo, Quintar_Lag::kTableRows>;

const Table& parameterTable()
{
    using namespace AM_ParamType;
    // Five rows for four parameters: ids 0 to 3 are the ones counted in kParameterCount, and Label
    // comes last so that leaving it out of the count shifts no other index.
    static const Table table = {{
        AM_paramRow("Input", "Input", kInteger, 0, 0, 0).id(0).withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Input2", "Input2", kInteger, 0, 0, 0)
            .id(1)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Attack", "Attack", kFloat, 0, 10, 0)
            .id(2)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Release", "Release", kFloat, 0, 10, 0)
            .id(3)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Label", "Label", kTextBlock, 0, 32, 0)
            .id(4)
            .withFlags(AM_ParamFlag::kByteBlock),
    }};
    return table;
}

bool isVoiceSelector(int32_t localIndex)
{
    return localIndex == Quintar_Lag::kInput || localIndex == Quintar_Lag::kInput2;
}

} // namespace

// Passes kParameterCount, 4, to the base rather than kTableRows, so the Label row is not counted
// as a parameter.
Quintar_Lag::Quintar_Lag(AM_AudioOwner* ownerManager, const char* name,
                         AM_AudioObject* oscillatorVoice, int32_t moduleIndex)
    : Quintar_OscChild(ownerManager, name, oscillatorVoice, moduleIndex, kParameterCount, "Lag %d",
                       Quintar_OscParams::kLags)
{
    ++s_liveCount;
}

Quintar_Lag::~Quintar_Lag()
{
    --s_liveCount;
}

int32_t Quintar_Lag::liveCount()
{
    // A snapshot; another thread may create or destroy a lag before the caller uses the number.
    return s_liveCount.load();
}

ParamInfo* Quintar_Lag::getParameterInfo(int32_t localIndex)
{
    return copyRow(parameterTable(), localIndex, isVoiceSelector(localIndex));
}

int32_t Quintar_Lag::getValueNames(int32_t localIndex, const AM_String32** names)
{
    return isVoiceSelector(localIndex) ? voiceSourceNames(names) : 0;
}

// The pairs read as flat arrays: entry 2 x index is the first of the pair of
// lag `index`, entry 2 x index + 1 the second.
void* Quintar_Lag::getParameterPointer(int32_t localIndex)
{
    // Label is answered from the object, ahead of the block test, although it is not among the
    // counted parameters.
    if (localIndex == kLabel)
        return label;
    Quintar_OscParams* p = oscParams();
    if (!p)
        return nullptr;
    // Release of lag 1 is LagTimes[1].Release, which is entry 3 of the flat reading.
    switch (localIndex)
    {
        case kInput:
            return &p->LagInputs[index].Input;
        case kInput2:
            return &p->LagInputs[index].Input2;
        case kAttack:
            return &p->LagTimes[index].Attack;
        case kRelease:
            return &p->LagTimes[index].Release;
        default:
            return nullptr;
    }
}
