// The channel layout of a host block: which host input feeds each work
// channel of the patch, which work channel feeds each host output, which
// host channels stay out of the patch (dry), and the position of every work
// channel, chosen from the host's channels and the core parameters "ChLay"
// (the layout, 0 to 8) and "SurrO" (the surround option, 0 to 2).
//
// Thread: audio (the direct and the multichannel buffered render paths
// rebuild it at the start of every block). Nothing here allocates.
#pragma once

#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cstdint>

struct AM_ChannelLayout
{
    // Values of "ChLay" and the layout codes that "ChanMet" shows.
    enum Layout : int32_t
    {
        kAutoSurround = 0,
        kMultichannel = 1,
        kStereo12 = 2,
        kStereo34 = 3,
        kStereo56 = 4,
        kStereo78 = 5,
        kMono = 6,
        kStereoSurround = 7,
        kStereoSurroundMonoIn = 8,
    };
    enum Surround : int32_t
    {
        kSurroundFull = 0,
        kSurroundNoLfe = 1,
        kSurroundDryCentreLfe = 2,
    };

    // Rebuilds the maps, the dry flags, the code and the positions the
    // layout names (the others keep their values from the last block) from
    // the host pointers of the context. A layout outside 0 .. 8 counts as
    // "multichannel", which maps every channel to itself.
    void build(const AM_ProcessContext& context, int32_t layout, int32_t surround);

    // Work channel w takes host input inputMap[w]; host output h takes work
    // channel outputMap[h]; -1: none. Entries may name host channels that
    // the block does not have: the render paths check them.
    int32_t inputMap[kHostChannels] = {};
    int32_t outputMap[kHostChannels] = {};
    // 1 for a host channel that the layout takes out of the patch.
    int32_t dry[kHostChannels] = {};
    float positions[kHostChannels] = {};
    float code = 0.0f;
    // True for the mono layout: every host output takes work channel 0, into
    // which a render path folds the patch's stereo pair first.
    bool mono = false;
    int32_t hostInputs = 0;
    int32_t hostOutputs = 0;

private:
    // The full surround layout, which has no value of its own.
    static constexpr int32_t kFullSurround = -1;

    // Every host channel to itself, and the counts of those present (an
    // output that repeats the first one's buffer is not one of its own).
    void mapHostChannels(const AM_ProcessContext& context);
    // The layout the host's outputs allow: one output is mono, two a
    // stereo layout, and "auto" with full surround the full layout.
    int32_t effectiveLayout(int32_t layout, int32_t surround) const;
    void applyAutoSurround(int32_t surround, bool oddInputs);
    void applyFirstPair();
    void applyMono(const AM_ProcessContext& context);
    void applyFullSurround(bool oddInputs);
    void applyDryCentre(bool oddInputs);
    void applyStereoPair(const AM_ProcessContext& context, int32_t pair);
    void applyStereoSurround(const AM_ProcessContext& context, int32_t firstMixed, int32_t surround,
                             bool oddInputs);
};
