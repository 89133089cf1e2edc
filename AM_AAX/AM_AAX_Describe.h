// The AAX effect description of the library (effects, components, meters,
// MIDI nodes, private data, creators) and the algorithm context that the
// native process procedures receive per instance.
//
// Thread: the description runs on the host's main thread; the procedures
// on its audio threads.
#pragma once

#include "AM_AAX/sdk/AAX_Interfaces.h"

#include <cstdint>

class AM_AudioMan;

// One instance's algorithm context: each field is the address the host
// provides for the field index the component declared.
struct AM_AAX_AlgorithmContext
{
    enum Field : AAX_CFieldIndex
    {
        kBypass = 0,
        kMidiIn = 1,
        kMidiOut = 2,
        kMidiTransport = 3,
        kPrivateData = 4,
        kAudioIn = 5,
        kAudioOut = 6,
        kBufferLength = 7,
        kMeters = 8,
        kSideChain = 9,
    };

    const int32_t* bypass;         // non-zero: bypassed
    AAX_IMIDINode* midiIn;         // incoming packets of the block
    AAX_IMIDINode* midiOut;        // MIDI output of the block
    AAX_IMIDINode* midiTransport;  // the host's transport
    AM_AudioMan* const* audioMan;  // private data: the instance's audio manager
    const float* const* inputs;    // input channel buffers
    float* const* outputs;         // output channel buffers
    const int32_t* bufferLength;   // samples of the block
    float* const* meters;          // taps: the stem's inputs, then its outputs
    const int32_t* sideChainIndex; // input channel of the side chain, 0 = none
};
static_assert(sizeof(AM_AAX_AlgorithmContext) == 80, "ten 8-byte fields");

namespace AM_AAX
{
constexpr uint32_t kManufacturerID = AAX_fourCC("VXfX");
constexpr uint32_t kProductID = AAX_fourCC("vQXR");
constexpr int32_t kCreatorCount = 16;
constexpr uint32_t kMidiChannelMask = 0xFFFF;
constexpr int32_t kPrivateDataBytes = 8;
constexpr uint32_t kBypassPacketBytes = 4;

struct MeterDescription
{
    AAX_CTypeID id;
    const char* name;
    int32_t type;
};
// The six meters in the order they are described.
const MeterDescription* meterDescriptions();
constexpr int32_t kMeterCount = 6;

// The plug-in category of a definition row's process category.
uint32_t categoryForProcess(int32_t processCategory);
// The row's plug-in code plus 8 x the stem format (32-bit sum).
uint32_t nativeID(uint32_t pluginCode, uint32_t stemFormat);
// The effect-parameters creator of a row; 0 for a row outside 0..15 (after
// "AAX: Invalid indexInPlugDef %d").
AAX_CreateEffectParametersProc creatorForRow(int32_t row);
AAX_IEffectGUI* createEffectGUI();
// The definition row whose effect identifier is effectID, or -1.
int32_t rowOfEffectID(const char* effectID);

// Thread: audio. The native process procedures of the mono and stereo
// stem formats.
void processMono(void* const instancesBegin[], const void* instancesEnd);
void processStereo(void* const instancesBegin[], const void* instancesEnd);
} // namespace AM_AAX

// Describes every definition row into the collection; the result of the
// last row's description (0 without rows).
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
AAX_Result describeAAXEffect(AAX_IEffectDescriptor* effect, int32_t row);
void describeAAXComponent(uint32_t stemFormat, AAX_IComponentDescriptor* component, int32_t row);
