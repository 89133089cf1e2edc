// The filter parameter module: its table and where each value lives.
#include "modules/Quintar_Filter.h"

#include <array>

namespace
{

using Table = std::array<ParamInfo, 14>;

const Table& parameterTable()
{
    using namespace AM_ParamType;
    auto r = Quintar_OscChild::makeRow;
    static const Table table = {{
        r(0, "FMSrc", "Input", kInteger, 0, 0, 0, 0x4),
        r(1, "FBSrc", "InputB", kInteger, 0, 0, 0, 0x4),
        r(2, "FMDpt", "InputGain", kFloat, -48, 48, 0, 0xf),
        r(3, "Cutoff", "Cutoff", kFloat, 0, 150, 150, 0xf),
        r(4, "FMSrc1", "FreqModSrc1", kInteger, 0, 0, 0, 0x4),
        r(5, "FMDpt1", "FreqModDepth1", kFloat, -150, 150, 0, 0xf),
        r(6, "FMSrc2", "FreqModSrc2", kInteger, 0, 0, 0, 0x4),
        r(7, "FMDpt2", "FreqModDepth2", kFloat, -150, 150, 0, 0xf),
        r(8, "KeyFol", "KeyFollow", kFloat, 0, 100, 0, 0xf),
        r(9, "Res", "Resonance", kFloat, 0, 100, 0, 0xf),
        r(10, "ResSrc", "ResCVSrc", kInteger, 0, 0, 0, 0x4),
        r(11, "DCBlk", "DCBlock", kInteger, 0, 1, 0, 0x4),
        r(12, "Label", "Label", kTextBlock, 0, 32, 0, 0x8000000),
        r(13, "ResDpt", "ResModDepth", kFloat, -100, 100, 0, 0xf),
    }};
    return table;
}

bool isVoiceSelector(int32_t localIndex)
{
    return localIndex == 0 || localIndex == 1 || localIndex == 4 || localIndex == 6 ||
           localIndex == 10;
}

} // namespace

template <typename Params>
Quintar_Filter<Params>::Quintar_Filter(AM_AudioOwner* ownerManager, const char* name,
                                       AM_AudioObject* oscillatorVoice, int32_t moduleIndex)
    : Quintar_OscChild(ownerManager, name, oscillatorVoice, moduleIndex, kParameterCount,
                       "Filter %d", Params::kLanes)
{
}

template <typename Params>
ParamInfo* Quintar_Filter<Params>::getParameterInfo(int32_t localIndex)
{
    if (localIndex < 0 || localIndex >= kParameterCount)
        return nullptr;
    return copyRow(parameterTable()[static_cast<size_t>(localIndex)], localIndex,
                   isVoiceSelector(localIndex));
}

template <typename Params>
int32_t Quintar_Filter<Params>::getValueNames(int32_t localIndex, const AM_String32** names)
{
    return isVoiceSelector(localIndex) ? voiceSourceNames(names) : 0;
}

template <typename Params>
void* Quintar_Filter<Params>::getParameterPointer(int32_t localIndex)
{
    if (localIndex == kLabel)
        return label;
    auto* p = static_cast<Params*>(voiceBlock());
    if (!p)
        return nullptr;
    const int32_t i = index;
    switch (localIndex)
    {
        case kInput:
            return &p->Input[i];
        case kInputB:
            return &p->InputB[i];
        case kInputGain:
            return &p->InputGain[i];
        case kCutoff:
            return &p->Cutoff[i];
        case kFreqModSrc1:
            return &p->FreqModSrc1[i];
        case kFreqModDepth1:
            return &p->FreqModDepth1[i];
        case kFreqModSrc2:
            return &p->FreqModSrc2[i];
        case kFreqModDepth2:
            return &p->FreqModDepth2[i];
        case kKeyFollow:
            return &p->KeyFollow[i];
        case kResonance:
            return &p->Resonance[i];
        case kResCVSrc:
            return &p->ResCVSrc[i];
        case kDCBlock:
            return &p->DCBlock[i];
        case kResModDepth:
            return &p->ResModDepth[i];
        default:
            return nullptr;
    }
}

template class Quintar_Filter<Quintar_OscParams>;
