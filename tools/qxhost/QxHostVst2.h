// The VST 2.4 binary interface as the test host sees it, declared here from
// the interface's published facts and independently of the plug-in's own
// declarations, so that a layout mistake on one side cannot hide behind the
// same mistake on the other (a test compares the two). Only what the host
// and its nonsense plug-in use is declared.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxhost::vst2
{

using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

struct AEffect;

// One signature serves the host's callback and the plug-in's dispatcher.
using audioMasterCallback = VstIntPtr (*)(AEffect*, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);
using DispatcherProc = audioMasterCallback;
using ProcessProc = void (*)(AEffect*, float** inputs, float** outputs, VstInt32 frames);
using ProcessDoubleProc = void (*)(AEffect*, double** inputs, double** outputs, VstInt32 frames);
using SetParameterProc = void (*)(AEffect*, VstInt32 index, float value);
using GetParameterProc = float (*)(AEffect*, VstInt32 index);

constexpr VstInt32 kEffectMagic = ('V' << 24) | ('s' << 16) | ('t' << 8) | 'P';
constexpr VstInt32 kVstVersion = 2400;

struct AEffect
{
    VstInt32 magic;
    DispatcherProc dispatcher;
    ProcessProc process;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};
static_assert(sizeof(AEffect) == 192, "the effect record is 192 bytes on x86-64");

// The plug-in's dispatcher operations the host sends.
enum : VstInt32
{
    effOpen = 0,
    effClose = 1,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effGetVstVersion = 58,
    effStartProcess = 71,
};

// The host callback's operations the host answers.
enum : VstInt32
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

enum : VstInt32
{
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelOffline = 4,
};

// Sizes of the text buffers the host hands out, terminator included.
constexpr VstInt32 kVstMaxProgNameLen = 24;
constexpr VstInt32 kVstMaxVendorStrLen = 64;
constexpr VstInt32 kVstMaxProductStrLen = 64;

struct ERect
{
    std::int16_t top, left, bottom, right;
};

constexpr VstInt32 kVstMidiType = 1;

struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// numEvents pointers follow `reserved`; the record is declared with two and
// allocated for as many as there are.
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(sizeof(VstMidiEvent) == sizeof(VstEvent), "a MIDI event fills one event record");

enum : VstInt32
{
    kVstTransportPlaying = 2,
    kVstPpqPosValid = 512,
    kVstTempoValid = 1024,
    kVstBarsValid = 2048,
    kVstTimeSigValid = 8192,
};

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

} // namespace qxhost::vst2
