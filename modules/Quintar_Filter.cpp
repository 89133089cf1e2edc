// The filter parameter module: its table and where each value lives.
#include "modules/Quintar_Filter.h"

#include <array>

namespace
{

using Table = std::array<ParamInfo, 14>;

// The rows stand in the order of the Parameter enum, and each id repeats its position: Resonance
// is row 9, id 9 and kResonance. The enum, the ids, the array size and kParameterCount have to
// change together. The table is a local static, built once on the first call and shared by all
// filter modules.
const Table& parameterTable()
{
    using namespace AM_ParamType;
    // Selector rows state a range of 0 to 0, since the source list is not kept here; getValueNames
    // fetches it from the voice.
    static const Table table = {{
        AM_paramRow("FMSrc", "Input", kInteger, 0, 0, 0).id(0).withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FBSrc", "InputB", kInteger, 0, 0, 0).id(1).withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FMDpt", "InputGain", kFloat, -48, 48, 0)
            .id(2)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Cutoff", "Cutoff", kFloat, 0, 150, 150)
            .id(3)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FMSrc1", "FreqModSrc1", kInteger, 0, 0, 0)
            .id(4)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FMDpt1", "FreqModDepth1", kFloat, -150, 150, 0)
            .id(5)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FMSrc2", "FreqModSrc2", kInteger, 0, 0, 0)
            .id(6)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FMDpt2", "FreqModDepth2", kFloat, -150, 150, 0)
            .id(7)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("KeyFol", "KeyFollow", kFloat, 0, 100, 0)
            .id(8)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Res", "Resonance", kFloat, 0, 100, 0)
            .id(9)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("ResSrc", "ResCVSrc", kInteger, 0, 0, 0)
            .id(10)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("DCBlk", "DCBlock", kInteger, 0, 1, 0)
            .id(11)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Label", "Label", kTextBlock, 0, 32, 0)
            .id(12)
            .withFlags(AM_ParamFlag::kByteBlock),
        AM_paramRow("ResDpt", "ResModDepth", kFloat, -100, 100, 0)
            .id(13)
            .withFlags(AM_ParamFlag::kSmoothControl),
    }};
    return table;
}

// True for the rows that choose a source: Input, InputB, FreqModSrc1, FreqModSrc2 and ResCVSrc.
// Both the descriptor and the name list depend on this test, so a new selector row has to be added
// here as well.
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
    return copyRow(parameterTable(), localIndex, isVoiceSelector(localIndex));
}

template <typename Params>
int32_t Quintar_Filter<Params>::getValueNames(int32_t localIndex, const AM_String32** names)
{
    // Rows that are no selectors answer 0 and leave names untouched.
    return isVoiceSelector(localIndex) ? voiceSourceNames(names) : 0;
}

template <typename Params>
void* Quintar_Filter<Params>::getParameterPointer(int32_t localIndex)
{
    // The label belongs to this object, so it is answered before the block is looked up and is
    // available even when there is no block.
    if (localIndex == kLabel)
        return label;
    auto* p = static_cast<Params*>(voiceBlock());
    if (!p)
        return nullptr;
    // The block holds one array per parameter with an entry per lane; with index 2, Cutoff is
    // p->Cutoff[2]. The index is not checked here and must lie within those arrays.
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

// The member definitions are in this .cpp only and the header declares this instantiation extern,
// so another Params type needs its own line here.
template class Quintar_Filter<Quintar_OscParams>;
