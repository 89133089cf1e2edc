// The channel layouts of the render paths: the table of "ChLay" and "SurrO".
#include "AudioModulesFrame/engine/AM_ChannelLayout.h"

namespace
{

// The pairs -start, +start, -(start + 1), +(start + 1) ... on count channels
// from first on (those that exist).
void placePairs(float* positions, int32_t first, int32_t count, float start)
{
    for (int32_t k = 0; k < count && first + k < kHostChannels; ++k)
    {
        // NOLINTNEXTLINE(bugprone-integer-division): the whole quotient is meant
        const float magnitude = start + static_cast<float>(k / 2);
        positions[first + k] = k % 2 == 0 ? -magnitude : magnitude;
    }
}

} // namespace

void AM_ChannelLayout::build(const AM_ProcessContext& context, int32_t layout, int32_t surround)
{
    mapHostChannels(context);
    layout = effectiveLayout(layout, surround);
    const bool oddInputs = hostInputs % 2 != 0;
    mono = layout == kMono;
    switch (layout)
    {
        case kFullSurround:
            applyFullSurround(oddInputs);
            code = oddInputs ? 1.0f : 0.0f;
            break;
        case kAutoSurround:
            applyAutoSurround(surround, oddInputs);
            break;
        case kStereo12:
            applyFirstPair();
            code = 3.0f;
            break;
        case kStereo34:
        case kStereo56:
        case kStereo78:
            applyStereoPair(context, 2 * (layout - kStereo34) + 2);
            code = static_cast<float>(layout - kStereo34 + 4);
            break;
        case kMono:
            applyMono(context);
            code = 7.0f;
            break;
        case kStereoSurround:
            applyStereoSurround(context, 2, surround, oddInputs);
            code = 9.0f;
            break;
        case kStereoSurroundMonoIn:
            applyStereoSurround(context, 1, surround, oddInputs);
            code = 9.0f;
            break;
        default: // kMultichannel
            for (int32_t c = 0; c < kHostChannels; ++c)
                positions[c] = static_cast<float>(c);
            code = 8.0f;
            break;
    }
}

void AM_ChannelLayout::mapHostChannels(const AM_ProcessContext& context)
{
    hostInputs = 0;
    hostOutputs = 0;
    for (int32_t i = 0; i < kHostChannels; ++i)
    {
        const bool in = context.hostInputs[i] != nullptr;
        // A face hands a one-channel bus as its first buffer twice: that is
        // one output, which the mono layout gives the whole patch, not a
        // pair whose right channel overwrites the left.
        const bool out = context.hostOutputs[i] != nullptr &&
                         (i == 0 || context.hostOutputs[i] != context.hostOutputs[0]);
        inputMap[i] = in ? i : -1;
        outputMap[i] = out ? i : -1;
        dry[i] = 0;
        hostInputs += in ? 1 : 0;
        hostOutputs += out ? 1 : 0;
    }
}

int32_t AM_ChannelLayout::effectiveLayout(int32_t layout, int32_t surround) const
{
    // Unknown layouts count as "multichannel".
    if (layout < kAutoSurround || layout > kStereoSurroundMonoIn)
        layout = kMultichannel;
    if (hostOutputs == 1)
        return kMono;
    if (hostOutputs == 2)
        return layout == kMono || layout == kStereoSurroundMonoIn ? layout : kStereo12;
    if (layout == kAutoSurround && surround == kSurroundFull)
        return kFullSurround;
    return layout;
}

void AM_ChannelLayout::applyAutoSurround(int32_t surround, bool oddInputs)
{
    if (surround == kSurroundDryCentreLfe)
    {
        applyDryCentre(oddInputs);
        code = 2.0f;
        return;
    }
    applyFullSurround(oddInputs);
    dry[3] = 1;
    if (!oddInputs)
    {
        inputMap[3] = 2;
        outputMap[3] = -1;
    }
    code = 1.0f;
}

void AM_ChannelLayout::applyFirstPair()
{
    positions[0] = -1.0f;
    positions[1] = 1.0f;
    for (int32_t c = 2; c < kHostChannels; ++c)
    {
        inputMap[c] = -1;
        outputMap[c] = -1;
        dry[c] = 1;
    }
}

void AM_ChannelLayout::applyMono(const AM_ProcessContext& context)
{
    for (int32_t c = 0; c < kHostChannels; ++c)
    {
        positions[c] = 0.0f;
        if (context.hostInputs[c])
            inputMap[c] = 0;
        if (context.hostOutputs[c])
            outputMap[c] = 0;
    }
}

void AM_ChannelLayout::applyFullSurround(bool oddInputs)
{
    positions[0] = -1.0f;
    positions[1] = 1.0f;
    positions[2] = 0.0f;
    positions[3] = 0.0f;
    placePairs(positions, oddInputs ? 3 : 4, 12, 2.0f);
}

void AM_ChannelLayout::applyDryCentre(bool oddInputs)
{
    positions[0] = -0.5f;
    positions[1] = 0.5f;
    if (oddInputs)
        positions[2] = 0.0f;
    placePairs(positions, oddInputs ? 3 : 2, 12, 1.5f);
    dry[2] = 1;
    dry[3] = 1;
    outputMap[2] = -1;
    if (!oddInputs)
        outputMap[3] = -1;
    // The channels after the dry ones move down by the dry channels taken
    // out: s = 2 with an even number of inputs, 1 with an odd one.
    const int32_t s = oddInputs ? 1 : 2;
    for (int32_t j = 0; j <= 13 - s; ++j)
    {
        inputMap[2 + j] = 2 + j + s;
        outputMap[2 + j + s] = 2 + j;
    }
}

void AM_ChannelLayout::applyStereoPair(const AM_ProcessContext& context, int32_t pair)
{
    positions[0] = -1.0f;
    positions[1] = 1.0f;
    const int32_t in0 = context.hostInputs[pair] ? pair : -1;
    const int32_t in1 = context.hostInputs[pair + 1] ? pair + 1 : in0;
    const int32_t out0 = context.hostOutputs[pair] ? 0 : -1;
    const int32_t out1 = context.hostOutputs[pair + 1] ? 1 : out0;
    for (int32_t c = 0; c < kHostChannels; ++c)
    {
        inputMap[c] = -1;
        outputMap[c] = -1;
        dry[c] = c == pair || c == pair + 1 ? 0 : 1;
    }
    inputMap[0] = in0;
    inputMap[1] = in1;
    outputMap[pair] = out0;
    outputMap[pair + 1] = out1;
}

void AM_ChannelLayout::applyStereoSurround(const AM_ProcessContext& context, int32_t firstMixed,
                                           int32_t surround, bool oddInputs)
{
    positions[0] = -1.0f;
    positions[1] = 1.0f;
    positions[2] = 0.0f;
    positions[3] = 0.0f;
    placePairs(positions, 4, 12, 2.0f);
    // The stereo input feeds the further channels: alternately left and
    // right, or all from the left one.
    for (int32_t h = firstMixed; h < kHostChannels; ++h)
        if (context.hostOutputs[h])
            inputMap[h] = firstMixed == 1 ? 0 : h % 2;
    if (surround > kSurroundFull && !oddInputs)
    {
        outputMap[3] = -1;
        dry[3] = 1;
    }
    if (surround == kSurroundDryCentreLfe)
    {
        outputMap[2] = -1;
        dry[2] = 1;
    }
}
