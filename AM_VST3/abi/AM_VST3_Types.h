// Our own declarations of the VST3 binary interface of Linux x86-64 hosts:
// basic types, result codes, interface identifiers in the Linux byte order,
// the records hosts and plug-ins exchange, and their constants. Sizes and
// offsets are checked below against what the hosts expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Steinberg
{

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
using tresult = int32_t;
using FIDString = const char8*;
// A 16-byte identifier, laid out as the host sees it.
using TUID = int8[16];
using String128 = char16[128];

// Result codes with their non-COM values (Linux and macOS).
enum : tresult
{
    // The one negative code; the other failures are positive. A test for less than zero would miss
    // them, so compare with kResultOk.
    kNoInterface = -1,
    kResultOk = 0,
    // Shares 0 with kResultOk, so a question answered yes and a call that succeeded look alike.
    // kResultFalse is an answer of no as well as a plain failure.
    kResultTrue = 0,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// An identifier from its four 32-bit words: on Linux each word is stored
// big-endian, so the bytes read as the 32 hex digits from left to right.
struct InterfaceID
{
    uint8 bytes[16];

    // Being constexpr, it lets the identifiers below be compile-time constants, which the last
    // layout check relies on.
    static constexpr InterfaceID fromWords(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
    {
        // The braces zero the array first; stricter language modes reject an uninitialized local
        // in a constexpr function.
        InterfaceID id{};
        const uint32 words[4] = {l1, l2, l3, l4};
        // Shifting, unlike copying memory, gives the same bytes whatever the machine's own byte
        // order. For the word 0xE831FF31, b = 0 shifts by 24 and keeps 0xE8, and b = 3 shifts by 0
        // and keeps 0x31; the cast drops the higher bits. Word w fills bytes 4w to 4w + 3.
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                id.bytes[w * 4 + b] = static_cast<uint8>(words[w] >> (24 - 8 * b));
        return id;
    }
    // Takes an untyped pointer so that both a TUID and a FIDString fit. Null matches nothing;
    // otherwise 16 bytes must be readable there.
    bool matches(const void* tuid) const
    {
        return tuid != nullptr && std::memcmp(bytes, tuid, sizeof bytes) == 0;
    }
    // Points into this object, so the result lasts no longer than the object does; do not keep it
    // from a temporary.
    const int8* tuid() const { return reinterpret_cast<const int8*>(bytes); }
};

namespace IID
{
// The constants have a namespace of their own because many share their name with an interface
// class: IID::FUnknown is a value, Steinberg::FUnknown a type. This one starts with zero bytes, so
// a string comparison would stop at once.
constexpr InterfaceID FUnknown =
    InterfaceID::fromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
constexpr InterfaceID IPluginBase =
    InterfaceID::fromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr InterfaceID IPluginFactory =
    InterfaceID::fromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr InterfaceID IPluginFactory2 =
    InterfaceID::fromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr InterfaceID IPluginFactory3 =
    InterfaceID::fromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
constexpr InterfaceID IComponent =
    InterfaceID::fromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr InterfaceID IAudioProcessor =
    InterfaceID::fromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr InterfaceID IProcessContextRequirements =
    InterfaceID::fromWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
constexpr InterfaceID IEditController =
    InterfaceID::fromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr InterfaceID IEditController2 =
    InterfaceID::fromWords(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
constexpr InterfaceID IMidiMapping =
    InterfaceID::fromWords(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
constexpr InterfaceID IUnitInfo =
    InterfaceID::fromWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
constexpr InterfaceID IConnectionPoint =
    InterfaceID::fromWords(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
constexpr InterfaceID IAttributeList =
    InterfaceID::fromWords(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
constexpr InterfaceID IBStream =
    InterfaceID::fromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr InterfaceID IStreamAttributes =
    InterfaceID::fromWords(0xD6CE2FFC, 0xEFAF4B8C, 0x9E74F1BB, 0x12DA44B4);
constexpr InterfaceID IHostApplication =
    InterfaceID::fromWords(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
constexpr InterfaceID IComponentHandler =
    InterfaceID::fromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr InterfaceID IPlugView =
    InterfaceID::fromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr InterfaceID IPlugFrame =
    InterfaceID::fromWords(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
constexpr InterfaceID IRunLoop =
    InterfaceID::fromWords(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
constexpr InterfaceID IEventHandler =
    InterfaceID::fromWords(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
constexpr InterfaceID ITimerHandler =
    InterfaceID::fromWords(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
constexpr InterfaceID IParameterChanges =
    InterfaceID::fromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr InterfaceID IParamValueQueue =
    InterfaceID::fromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
constexpr InterfaceID IEventList =
    InterfaceID::fromWords(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
} // namespace IID

// ------------------------------------------------------------ factory

struct PFactoryInfo
{
    // An enum inside a record adds constants but no bytes, so vendor stays at offset 0.
    enum : int32
    {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    // The terminating zero counts towards the array, which leaves 63 characters of text here.
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};

struct PClassInfo
{
    enum : int32
    {
        // The largest int32, meaning that there is no limit on the number of instances.
        kManyInstances = 0x7FFFFFFF
    };
    // An array cannot be assigned, so an identifier is put here by copying its 16 bytes.
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};

// Begins with the same 116 bytes as PClassInfo and continues with the new fields.
struct PClassInfo2
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    // Several subcategories go into this one string, separated by a vertical bar.
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};

// Not every text is wide: category and subCategories stay 8-bit. The wide name takes 128 bytes
// instead of 64, which moves classFlags from offset 116 to 180.
struct PClassInfoW
{
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

namespace Vst
{

using ParamID = uint32;
using Steinberg::String128;
using ParamValue = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;
using Sample32 = float;
using Sample64 = double;

enum : int32
{
    // Media types and bus directions are both plain int32, and kAudio equals kInput. Swapping the
    // two arguments of a bus call therefore compiles without complaint.
    kAudio = 0,
    kEvent = 1,
};
enum : int32
{
    kInput = 0,
    kOutput = 1,
};
enum : int32
{
    kMain = 0,
    kAux = 1,
};
enum : int32
{
    kSample32 = 0,
    kSample64 = 1,
};
enum : int32
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2,
};
enum : int32
{
    // The root unit has the valid id 0, so "none" has to be -1. Testing a unit id for zero does
    // not test for its absence.
    kRootUnitId = 0,
    kNoParentUnitId = -1,
    kNoProgramListId = -1,
};

namespace SpeakerArr
{
// A set of bits, one for each speaker, so the number of set bits is the channel count: 0, 1 and 2
// for these three. Mono has a speaker bit of its own and is not the left bit of stereo.
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = 1ull << 19;
constexpr SpeakerArrangement kStereo = 0x3;
} // namespace SpeakerArr

// Restart flags of IComponentHandler::restartComponent.
enum : int32
{
    // Separate bits that can be combined in one call: changed values together with changed latency
    // are 4 | 8 = 12.
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
};

// MIDI controller numbers: the channel mode messages among the 128 control
// changes, and those beyond them.
enum : int32
{
    kCtrlAllSoundsOff = 120,
    kCtrlResetAllCtrlers = 121,
    kCtrlAllNotesOff = 123,
    // Only the ends of this run have names, so code has to test the range from kCtrlOmniOff to
    // kCtrlPolyOn to catch 125 and 126 as well.
    kCtrlOmniOff = 124, // 124 to 127: omni off, omni on, mono on, poly on
    kCtrlPolyOn = 127,
    // This and pitch bend are not control changes in MIDI; they follow the 128 real controllers so
    // that one number can name either kind.
    kAfterTouch = 128,
    kPitchBend = 129,
    // One past the highest number, so a table of this size is indexed from 0 to 129.
    kCountCtrlNumber = 130,
};

struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    // An upper limit and not the usual size: a block may hold fewer samples.
    int32 maxSamplesPerBlock;
    // Three int32 fields end at byte 12, and the compiler adds 4 bytes so that the double starts
    // at 16.
    Sample64 sampleRate;
};

struct AudioBusBuffers
{
    int32 numChannels;
    // Bit n speaks for channel n; a stereo bus that is silent on both channels has the value 3.
    uint64 silenceFlags;
    // Both members are the same 8 bytes. symbolicSampleSize decides which one may be used:
    // kSample32 the first, kSample64 the second.
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct ProcessContext
{
    enum : uint32
    {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
    };
    // Tells which of the optional fields below the host has filled. Read tempo, for example, only
    // when state & kTempoValid is not zero; otherwise its content means nothing. sampleRate and
    // projectTimeSamples need no such bit.
    uint32 state;
    double sampleRate;
    int64 projectTimeSamples;
    int64 systemTime;
    int64 continousTimeSamples;
    // Musical positions count quarter notes, not samples or bars.
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    uint8 chordKeyNote;
    uint8 chordRootNote;
    int16 chordMask;
    int32 smpteOffsetSubframes;
    uint32 framesPerSecond;
    uint32 frameRateFlags;
    // Ends at byte 108; the record is padded to 112 because its doubles need 8-byte alignment.
    int32 samplesToNextClock;
};

// ProcessData holds only pointers to these, so names are enough. Including the interfaces header
// here would be circular, as it includes this one. The declarations must stay inside Vst to name
// the same classes.
class IParameterChanges;
class IEventList;

struct ProcessData
{
    int32 processMode;
    int32 symbolicSampleSize;
    // Can be 0, when a host calls process just to deliver parameter changes; audio buffers may
    // then be absent.
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    // The change lists, event lists and context are optional, so a null pointer has to be expected
    // in these fields.
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

struct NoteOnEvent
{
    // Field order differs from NoteOffEvent: byte 4 is tuning here and velocity there. Reading one
    // event through the other's member would mix them up.
    int16 channel;
    int16 pitch;
    float tuning; // cents
    float velocity;
    int32 length;
    // Is -1 when the host gives no id; a note is then identified by channel and pitch.
    int32 noteId;
};
struct NoteOffEvent
{
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning; // cents
};
struct DataEvent
{
    uint32 size;
    uint32 type;
    // Refers to memory outside the event, so copying the event does not copy the data. Copy the
    // bytes if they are needed after the process call.
    const uint8* bytes;
};
struct PolyPressureEvent
{
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct Event
{
    enum EventTypes : uint16
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
    };
    enum EventFlags : uint16
    {
        kIsLive = 1 << 0,
    };
    int32 busIndex;
    int32 sampleOffset;
    double ppqPosition;
    uint16 flags;
    // Selects the union member that may be read. Check it first, since the same bytes mean
    // something else for each type.
    uint16 type;
    // The fields before it end at byte 20, but the pointer in DataEvent raises the alignment to 8,
    // so the union starts at 24.
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        // Spells out the union's full 24 bytes: the largest event, a note-on, uses 20.
        uint8 reserved[24];
    };
};

struct BusInfo
{
    enum BusFlags : uint32
    {
        kDefaultActive = 1 << 0,
    };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    // Takes kMain or kAux.
    int32 busType;
    uint32 flags;
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

struct ParameterInfo
{
    enum ParameterFlags : int32
    {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    // The stable key of a parameter. getParameterInfo goes by position instead, so an index must
    // not be passed where an id is expected.
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // The number of steps between values, one less than the number of values; 0 means continuous.
    // With 3 there are four values, at 0, 1/3, 2/3 and 1 normalized.
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

struct UnitInfo
{
    UnitID id;
    // kNoParentUnitId for the root unit, which has nothing above it.
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32 programCount;
};

} // namespace Vst

// Holds edges, not a size: width is right - left and height is bottom - top.
struct ViewRect
{
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

// ------------------------------------------------ layout checks

static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
// Each offset is the sum of the sizes before it: 64, then 64 + 256 = 320, then 320 + 128 = 448. A
// changed array length stops the build here instead of corrupting what a host reads.
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
              offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, cardinality) == 16 &&
              offsetof(PClassInfo, category) == 20 && offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
              offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, name) == 52 &&
              offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(sizeof(Vst::ProcessSetup) == 24 && offsetof(Vst::ProcessSetup, sampleRate) == 16);
static_assert(sizeof(Vst::AudioBusBuffers) == 24 &&
              offsetof(Vst::AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(Vst::AudioBusBuffers, channelBuffers32) == 16);
// Five int32 fields take 20 bytes, padding brings that to 24, and seven pointers of 8 bytes make
// 80.
static_assert(sizeof(Vst::ProcessData) == 80 && offsetof(Vst::ProcessData, inputs) == 24 &&
              offsetof(Vst::ProcessData, outputs) == 32 &&
              offsetof(Vst::ProcessData, inputParameterChanges) == 40 &&
              offsetof(Vst::ProcessData, outputParameterChanges) == 48 &&
              offsetof(Vst::ProcessData, inputEvents) == 56 &&
              offsetof(Vst::ProcessData, outputEvents) == 64 &&
              offsetof(Vst::ProcessData, processContext) == 72);
static_assert(sizeof(Vst::ProcessContext) == 112 &&
              offsetof(Vst::ProcessContext, sampleRate) == 8 &&
              offsetof(Vst::ProcessContext, projectTimeMusic) == 40 &&
              offsetof(Vst::ProcessContext, barPositionMusic) == 48 &&
              offsetof(Vst::ProcessContext, tempo) == 72 &&
              offsetof(Vst::ProcessContext, timeSigNumerator) == 80 &&
              offsetof(Vst::ProcessContext, chordKeyNote) == 88 &&
              offsetof(Vst::ProcessContext, smpteOffsetSubframes) == 92 &&
              offsetof(Vst::ProcessContext, framesPerSecond) == 96 &&
              offsetof(Vst::ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(Vst::Event) == 48 && offsetof(Vst::Event, ppqPosition) == 8 &&
              offsetof(Vst::Event, flags) == 16 && offsetof(Vst::Event, type) == 18 &&
              offsetof(Vst::Event, noteOn) == 24);
static_assert(sizeof(Vst::NoteOnEvent) == 20 && sizeof(Vst::NoteOffEvent) == 16 &&
              offsetof(Vst::NoteOffEvent, tuning) == 12 && sizeof(Vst::DataEvent) == 16 &&
              sizeof(Vst::PolyPressureEvent) == 12);
static_assert(sizeof(Vst::BusInfo) == 276 && offsetof(Vst::BusInfo, name) == 12 &&
              offsetof(Vst::BusInfo, busType) == 268 && offsetof(Vst::BusInfo, flags) == 272);
static_assert(sizeof(Vst::RoutingInfo) == 12);
// The id and three texts of 256 bytes end at 772. stepCount fills the next 4, so the double falls
// on 776 without padding.
static_assert(sizeof(Vst::ParameterInfo) == 792 && alignof(Vst::ParameterInfo) == 8 &&
              offsetof(Vst::ParameterInfo, title) == 4 &&
              offsetof(Vst::ParameterInfo, shortTitle) == 260 &&
              offsetof(Vst::ParameterInfo, units) == 516 &&
              offsetof(Vst::ParameterInfo, stepCount) == 772 &&
              offsetof(Vst::ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(Vst::ParameterInfo, unitId) == 784 &&
              offsetof(Vst::ParameterInfo, flags) == 788);
static_assert(sizeof(Vst::UnitInfo) == 268 && offsetof(Vst::UnitInfo, programListId) == 264);
static_assert(sizeof(Vst::ProgramListInfo) == 264 &&
              offsetof(Vst::ProgramListInfo, programCount) == 260);
static_assert(sizeof(ViewRect) == 16);
// Checks both ends of the first two words and the final byte, so a mistake in the shift or in the
// word index of fromWords fails the build.
static_assert(IID::IComponent.bytes[0] == 0xE8 && IID::IComponent.bytes[3] == 0x31 &&
                  IID::IComponent.bytes[4] == 0xF2 && IID::IComponent.bytes[7] == 0x01 &&
                  IID::IComponent.bytes[15] == 0x02,
              "identifiers are stored in the Linux byte order");

} // namespace Steinberg
