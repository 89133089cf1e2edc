// The VST 2.4 binary interface as Linux x86-64 hosts use it: the effect
// record, the host and plug-in operation codes, and the records passed
// through them, declared from the interface's published facts with checks on
// every size and offset that a host relies on.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixes the memory layout and call numbers that let a VST 2.4 plug-in and a separately built host
// work on each other's records directly. The plug-in fills one AEffect and hands it out; the host
// then calls through its function pointers, with dispatcher taking an opcode that decides what
// index, value, ptr and opt mean. Calls in the other direction go through audioMasterCallback with
// a separate set of numbers, so 15 is effEditClose one way and audioMasterSizeWindow the other.
// Nothing runs here: the assertions stop the build when a changed type or padding would move a
// checked field.
struct AEffect;

using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

// The host's callback and the plug-in's dispatcher share this signature.
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = audioMasterCallback;
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                    VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// 'VstP', the first field of every effect record.
constexpr VstInt32 kEffectMagic = 0x56737450;
// The interface version a plug-in reports (effGetVstVersion).
constexpr VstInt32 kVstVersion = 2400;

// Field order and widths are the contract with the host, so a field can't be added, removed or
// reordered without shifting those behind it.
struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // Holds or-ed VstAEffectFlags. It ends at byte 60, and four bytes of padding follow so that
    // the 8-byte resvd1 starts at 64.
    VstInt32 flags;
    // The host's once the record is handed out.
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    // The plug-in's latency in samples, which the host uses to line its output up with other
    // tracks.
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // The plug-in's own pointer: the callbacks receive only the AEffect, and this leads from it
    // back to the instance.
    void* object;
    // The host's; never touched by the plug-in.
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    // Overwrites the output buffers, whereas process adds to what they already hold.
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};
// These offsets hold for 8-byte pointers: magic fills bytes 0 to 3, and alignment then moves
// dispatcher to 8. A build with 4-byte pointers stops here.
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(sizeof(AEffect) == 192);

// Single bits to be or-ed into AEffect::flags: a synth with chunks and replacing output has 256 +
// 32 + 16 = 304.
enum VstAEffectFlags : VstInt32
{
    effFlagsHasEditor = 1,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Operations of the plug-in's dispatcher.
enum AEffectOpcodes : VstInt32
{
    // Each number is written out because the sequence has gaps, such as 9 between effGetParamName
    // and effSetSampleRate; counting on implicitly would shift the later operations.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    // The rate arrives in opt, while effSetBlockSize passes its count in value.
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    // ptr is an ERect**: the plug-in stores the address of its own rectangle there, so that
    // rectangle must outlive the call.
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    // ptr is a void** that receives the address of the plug-in's data, and the return value is its
    // size in bytes. The host reads the data after the call returns, so it can't be a local
    // buffer.
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Operations of the host's callback.
enum AudioMasterOpcodes : VstInt32
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    // The result is a VstTimeInfo pointer carried in the VstIntPtr, and it is 0 when the host has
    // no time to give.
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

enum VstProcessLevels : VstInt32
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

enum VstPlugCategory : VstInt32
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Text limits of the host's buffers, terminator included.
enum VstStringConstants : VstInt32
{
    // With the terminator counted, 24 leaves 23 characters of text, and the 8 of
    // kVstMaxParamStrLen leaves 7.
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
};

// The order is top, left, bottom, right, not x, y, width, height: 0, 0, 400, 600 describes an area
// 600 wide and 400 high.
struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ERect) == 8);

enum VstEventTypes : VstInt32
{
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of the event records. A reader checks type first and only then casts to
// VstMidiEvent or VstMidiSysexEvent, whose first four fields match these.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};
static_assert(sizeof(VstEvent) == 32);

// The pointers start at byte 16, so a list of n events takes 16 + 8 * n bytes: 40 for three.
// sizeof covers only two entries and can't be used to allocate or copy a longer list.
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Declared with two entries; the host allocates numEvents.
    VstEvent* events[2];
};
static_assert(offsetof(VstEvents, events) == 16);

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
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);

// Unlike a MIDI event, this is 48 bytes and carries its data by pointer: dumpBytes ends at 20,
// padding brings resvd1 to 24, and sysexDump sits at 32.
struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};
static_assert(sizeof(VstMidiSysexEvent) == 48);

// The Valid bits tell which VstTimeInfo fields may be read; tempo, for example, has meaning only
// with kVstTempoValid set.
enum VstTimeInfoFlags : VstInt32
{
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// Eight doubles fill 64 bytes and six 32-bit fields the remaining 24, which makes 88 without
// padding.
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
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);

enum VstPinPropertiesFlags : VstInt32
{
    kVstPinIsActive = 1,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    VstInt32 type;
    char future[28];
};
static_assert(sizeof(VstSpeakerProperties) == 112);

// Takes 8 + 112 * numChannels bytes, so a stereo record may be only 232 long. Reading all eight
// declared speakers, or copying by sizeof, can run past its end.
struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    // Declared with eight entries; allocated for numChannels.
    VstSpeakerProperties speakers[8];
};
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);

// These are plain codes, not speaker bit masks: the channel count can't be derived from the bits
// and travels in numChannels.
enum VstSpeakerArrangementType : VstInt32
{
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
    kSpeakerArr30Music = 7,
    kSpeakerArr40Music = 11,
    kSpeakerArr50 = 14,
    kSpeakerArr51 = 15,
    kSpeakerArr70Music = 21,
    kSpeakerArr71Music = 23,
    kSpeakerArr81Music = 27,
    kSpeakerArr102 = 28,
};

// The fields pack without gaps: the four int16_t values take bytes 104 to 111, and categoryLabel
// follows at 112.
struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[8];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[24];
    char future[16];
};
static_assert(sizeof(VstParameterProperties) == 152);
