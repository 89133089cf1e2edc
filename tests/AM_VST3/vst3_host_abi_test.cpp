// The VST3 test host declares the binary interface on its own; its record
// layouts, table slots, identifiers and constants must equal the plug-in's,
// so that a mistake in one of the two declarations cannot pass unseen. A
// mislaid copy of a record and an interface with two methods swapped show
// that the comparison reports what differs.
#include "AM_VST3/abi/AM_VST3_Interfaces.h"
#include "support/LayoutCompare.h"
#include "tools/vst3-testhost/Vst3HostAbi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LayoutRow;

// P names a plug-in declaration below Steinberg (Steinberg::P), V one below
// Steinberg::Vst; the host declares both directly in vst3host.
#define BASE_SIZE(P) QXR_SAME_SIZE(Steinberg::P, vst3host::P)
// Takes one field name for both sides, so the two declarations must spell the field alike or the
// row does not compile.
#define BASE_OFFSET(P, field) QXR_SAME_OFFSET(Steinberg::P, vst3host::P, field)
// A slot is a method's position in the virtual table, counted from 0. Calls across the interface
// go by that position and not by name.
#define BASE_SLOT(P, method) QXR_SAME_SLOT(Steinberg::P, vst3host::P, method)
// P may be a nested name: IBStream::kIBSeekSet becomes Steinberg::IBStream::kIBSeekSet on one side
// and vst3host::IBStream::kIBSeekSet on the other.
#define BASE_VALUE(P) QXR_SAME_VALUE(Steinberg::P, vst3host::P)
// The VST_ macros differ from the BASE_ ones only in the plug-in's namespace. Choosing the wrong
// family for a name gives a compile error, not a false match.
#define VST_SIZE(V) QXR_SAME_SIZE(Steinberg::Vst::V, vst3host::V)
#define VST_OFFSET(V, field) QXR_SAME_OFFSET(Steinberg::Vst::V, vst3host::V, field)
#define VST_SLOT(V, method) QXR_SAME_SLOT(Steinberg::Vst::V, vst3host::V, method)
#define VST_VALUE(V) QXR_SAME_VALUE(Steinberg::Vst::V, vst3host::V)

// Sizes and field offsets of the records that host and plug-in pass to each other. Offsets are
// needed besides sizes: if NoteOnEvent had tuning and velocity swapped, both floats, its size
// would stay the same while tuning moved from byte 4 to byte 8. The size in turn shows a
// difference behind the last field, which no offset can.
std::vector<LayoutRow> recordRows()
{
    // Both sides are compiled in the same build and compared with each other, not with a table of
    // fixed numbers, so pointer width and alignment are the same for both. Fields of one union,
    // such as noteOn, noteOff, data and polyPressure in Event, share an offset and still get a row
    // each, since either side could have placed one of them outside the union. A field added to a
    // record needs a row here to be compared.
    return {
        BASE_SIZE(PFactoryInfo),
        BASE_OFFSET(PFactoryInfo, vendor),
        BASE_OFFSET(PFactoryInfo, url),
        BASE_OFFSET(PFactoryInfo, email),
        BASE_OFFSET(PFactoryInfo, flags),
        BASE_SIZE(PClassInfo),
        BASE_OFFSET(PClassInfo, cid),
        BASE_OFFSET(PClassInfo, cardinality),
        BASE_OFFSET(PClassInfo, category),
        BASE_OFFSET(PClassInfo, name),
        BASE_SIZE(PClassInfo2),
        BASE_OFFSET(PClassInfo2, cardinality),
        BASE_OFFSET(PClassInfo2, category),
        BASE_OFFSET(PClassInfo2, name),
        BASE_OFFSET(PClassInfo2, classFlags),
        BASE_OFFSET(PClassInfo2, subCategories),
        BASE_OFFSET(PClassInfo2, vendor),
        BASE_OFFSET(PClassInfo2, version),
        BASE_OFFSET(PClassInfo2, sdkVersion),
        VST_SIZE(ProcessSetup),
        VST_OFFSET(ProcessSetup, processMode),
        VST_OFFSET(ProcessSetup, symbolicSampleSize),
        VST_OFFSET(ProcessSetup, maxSamplesPerBlock),
        VST_OFFSET(ProcessSetup, sampleRate),
        VST_SIZE(AudioBusBuffers),
        VST_OFFSET(AudioBusBuffers, numChannels),
        VST_OFFSET(AudioBusBuffers, silenceFlags),
        VST_OFFSET(AudioBusBuffers, channelBuffers32),
        VST_OFFSET(AudioBusBuffers, channelBuffers64),
        VST_SIZE(ProcessContext),
        VST_OFFSET(ProcessContext, state),
        VST_OFFSET(ProcessContext, sampleRate),
        VST_OFFSET(ProcessContext, projectTimeSamples),
        VST_OFFSET(ProcessContext, systemTime),
        VST_OFFSET(ProcessContext, continousTimeSamples),
        VST_OFFSET(ProcessContext, projectTimeMusic),
        VST_OFFSET(ProcessContext, barPositionMusic),
        VST_OFFSET(ProcessContext, cycleStartMusic),
        VST_OFFSET(ProcessContext, cycleEndMusic),
        VST_OFFSET(ProcessContext, tempo),
        VST_OFFSET(ProcessContext, timeSigNumerator),
        VST_OFFSET(ProcessContext, timeSigDenominator),
        VST_OFFSET(ProcessContext, chordKeyNote),
        VST_OFFSET(ProcessContext, chordRootNote),
        VST_OFFSET(ProcessContext, chordMask),
        VST_OFFSET(ProcessContext, smpteOffsetSubframes),
        VST_OFFSET(ProcessContext, framesPerSecond),
        VST_OFFSET(ProcessContext, frameRateFlags),
        VST_OFFSET(ProcessContext, samplesToNextClock),
        VST_SIZE(ProcessData),
        VST_OFFSET(ProcessData, processMode),
        VST_OFFSET(ProcessData, symbolicSampleSize),
        VST_OFFSET(ProcessData, numSamples),
        VST_OFFSET(ProcessData, numInputs),
        VST_OFFSET(ProcessData, numOutputs),
        VST_OFFSET(ProcessData, inputs),
        VST_OFFSET(ProcessData, outputs),
        VST_OFFSET(ProcessData, inputParameterChanges),
        VST_OFFSET(ProcessData, outputParameterChanges),
        VST_OFFSET(ProcessData, inputEvents),
        VST_OFFSET(ProcessData, outputEvents),
        VST_OFFSET(ProcessData, processContext),
        VST_SIZE(Event),
        VST_OFFSET(Event, busIndex),
        VST_OFFSET(Event, sampleOffset),
        VST_OFFSET(Event, ppqPosition),
        VST_OFFSET(Event, flags),
        VST_OFFSET(Event, type),
        VST_OFFSET(Event, noteOn),
        VST_OFFSET(Event, noteOff),
        VST_OFFSET(Event, data),
        VST_OFFSET(Event, polyPressure),
        VST_SIZE(NoteOnEvent),
        VST_OFFSET(NoteOnEvent, channel),
        VST_OFFSET(NoteOnEvent, pitch),
        VST_OFFSET(NoteOnEvent, tuning),
        VST_OFFSET(NoteOnEvent, velocity),
        VST_OFFSET(NoteOnEvent, length),
        VST_OFFSET(NoteOnEvent, noteId),
        VST_SIZE(NoteOffEvent),
        VST_OFFSET(NoteOffEvent, channel),
        VST_OFFSET(NoteOffEvent, pitch),
        VST_OFFSET(NoteOffEvent, velocity),
        VST_OFFSET(NoteOffEvent, noteId),
        VST_OFFSET(NoteOffEvent, tuning),
        VST_SIZE(DataEvent),
        VST_OFFSET(DataEvent, size),
        VST_OFFSET(DataEvent, type),
        VST_OFFSET(DataEvent, bytes),
        VST_SIZE(PolyPressureEvent),
        VST_OFFSET(PolyPressureEvent, channel),
        VST_OFFSET(PolyPressureEvent, pitch),
        VST_OFFSET(PolyPressureEvent, pressure),
        VST_OFFSET(PolyPressureEvent, noteId),
        VST_SIZE(BusInfo),
        VST_OFFSET(BusInfo, mediaType),
        VST_OFFSET(BusInfo, direction),
        VST_OFFSET(BusInfo, channelCount),
        VST_OFFSET(BusInfo, name),
        VST_OFFSET(BusInfo, busType),
        VST_OFFSET(BusInfo, flags),
        VST_SIZE(RoutingInfo),
        VST_OFFSET(RoutingInfo, mediaType),
        VST_OFFSET(RoutingInfo, busIndex),
        VST_OFFSET(RoutingInfo, channel),
        VST_SIZE(ParameterInfo),
        VST_OFFSET(ParameterInfo, id),
        VST_OFFSET(ParameterInfo, title),
        VST_OFFSET(ParameterInfo, shortTitle),
        VST_OFFSET(ParameterInfo, units),
        VST_OFFSET(ParameterInfo, stepCount),
        VST_OFFSET(ParameterInfo, defaultNormalizedValue),
        VST_OFFSET(ParameterInfo, unitId),
        VST_OFFSET(ParameterInfo, flags),
    };
}

// Table positions of the interface methods. A method out of place would still compile, and the
// caller would then run a different method with the wrong arguments.
std::vector<LayoutRow> slotRows()
{
    // Inherited methods come first in the table and push the rest back. The three of FUnknown take
    // slots 0 to 2, initialize and terminate of IPluginBase take 3 and 4, and so the first method
    // of IComponent, getControllerClassId, is at 5. A slip in a base interface therefore shows up
    // in the rows of the interfaces derived from it as well. When an interface gains a method,
    // give it a row here.
    return {
        BASE_SLOT(FUnknown, queryInterface),
        BASE_SLOT(FUnknown, addRef),
        BASE_SLOT(FUnknown, release),
        BASE_SLOT(IPluginBase, initialize),
        BASE_SLOT(IPluginBase, terminate),
        BASE_SLOT(IPluginFactory, getFactoryInfo),
        BASE_SLOT(IPluginFactory, countClasses),
        BASE_SLOT(IPluginFactory, getClassInfo),
        BASE_SLOT(IPluginFactory, createInstance),
        BASE_SLOT(IPluginFactory2, getClassInfo2),
        BASE_SLOT(IBStream, read),
        BASE_SLOT(IBStream, write),
        BASE_SLOT(IBStream, seek),
        BASE_SLOT(IBStream, tell),
        BASE_SLOT(Linux::IEventHandler, onFDIsSet),
        BASE_SLOT(Linux::ITimerHandler, onTimer),
        BASE_SLOT(Linux::IRunLoop, registerEventHandler),
        BASE_SLOT(Linux::IRunLoop, unregisterEventHandler),
        BASE_SLOT(Linux::IRunLoop, registerTimer),
        BASE_SLOT(Linux::IRunLoop, unregisterTimer),
        BASE_SLOT(IPlugFrame, resizeView),
        BASE_SLOT(IPlugView, isPlatformTypeSupported),
        BASE_SLOT(IPlugView, attached),
        BASE_SLOT(IPlugView, removed),
        BASE_SLOT(IPlugView, onWheel),
        BASE_SLOT(IPlugView, onKeyDown),
        BASE_SLOT(IPlugView, onKeyUp),
        BASE_SLOT(IPlugView, getSize),
        BASE_SLOT(IPlugView, onSize),
        BASE_SLOT(IPlugView, onFocus),
        BASE_SLOT(IPlugView, setFrame),
        BASE_SLOT(IPlugView, canResize),
        BASE_SLOT(IPlugView, checkSizeConstraint),
        VST_SLOT(IAttributeList, setInt),
        VST_SLOT(IAttributeList, getInt),
        VST_SLOT(IAttributeList, setFloat),
        VST_SLOT(IAttributeList, getFloat),
        VST_SLOT(IAttributeList, setString),
        VST_SLOT(IAttributeList, getString),
        VST_SLOT(IAttributeList, setBinary),
        VST_SLOT(IAttributeList, getBinary),
        VST_SLOT(IStreamAttributes, getFileName),
        VST_SLOT(IStreamAttributes, getAttributes),
        VST_SLOT(IHostApplication, getName),
        VST_SLOT(IHostApplication, createInstance),
        VST_SLOT(IComponent, getControllerClassId),
        VST_SLOT(IComponent, setIoMode),
        VST_SLOT(IComponent, getBusCount),
        VST_SLOT(IComponent, getBusInfo),
        VST_SLOT(IComponent, getRoutingInfo),
        VST_SLOT(IComponent, activateBus),
        VST_SLOT(IComponent, setActive),
        VST_SLOT(IComponent, setState),
        VST_SLOT(IComponent, getState),
        VST_SLOT(IParamValueQueue, getParameterId),
        VST_SLOT(IParamValueQueue, getPointCount),
        VST_SLOT(IParamValueQueue, getPoint),
        VST_SLOT(IParamValueQueue, addPoint),
        VST_SLOT(IParameterChanges, getParameterCount),
        VST_SLOT(IParameterChanges, getParameterData),
        VST_SLOT(IParameterChanges, addParameterData),
        VST_SLOT(IEventList, getEventCount),
        VST_SLOT(IEventList, getEvent),
        VST_SLOT(IEventList, addEvent),
        VST_SLOT(IAudioProcessor, setBusArrangements),
        VST_SLOT(IAudioProcessor, getBusArrangement),
        VST_SLOT(IAudioProcessor, canProcessSampleSize),
        VST_SLOT(IAudioProcessor, getLatencySamples),
        VST_SLOT(IAudioProcessor, setupProcessing),
        VST_SLOT(IAudioProcessor, setProcessing),
        VST_SLOT(IAudioProcessor, process),
        VST_SLOT(IAudioProcessor, getTailSamples),
        VST_SLOT(IComponentHandler, beginEdit),
        VST_SLOT(IComponentHandler, performEdit),
        VST_SLOT(IComponentHandler, endEdit),
        VST_SLOT(IComponentHandler, restartComponent),
        VST_SLOT(IEditController, setComponentState),
        VST_SLOT(IEditController, setState),
        VST_SLOT(IEditController, getState),
        VST_SLOT(IEditController, getParameterCount),
        VST_SLOT(IEditController, getParameterInfo),
        VST_SLOT(IEditController, getParamStringByValue),
        VST_SLOT(IEditController, getParamValueByString),
        VST_SLOT(IEditController, normalizedParamToPlain),
        VST_SLOT(IEditController, plainParamToNormalized),
        VST_SLOT(IEditController, getParamNormalized),
        VST_SLOT(IEditController, setParamNormalized),
        VST_SLOT(IEditController, setComponentHandler),
        VST_SLOT(IEditController, createView),
    };
}

// Constants that cross the interface as bare numbers: result codes, seek origins, sample sizes,
// process modes and event types. If they differed, one side could read a refusal as success, or
// take an event's union for the wrong kind of event.
std::vector<LayoutRow> valueRows()
{
    // kResultOk and kResultTrue are two names for one value in VST3; each has its own row because
    // the host declares each name separately.
    return {
        BASE_VALUE(kNoInterface),
        BASE_VALUE(kResultOk),
        BASE_VALUE(kResultTrue),
        BASE_VALUE(kResultFalse),
        BASE_VALUE(kInvalidArgument),
        BASE_VALUE(kNotImplemented),
        BASE_VALUE(kInternalError),
        BASE_VALUE(kNotInitialized),
        BASE_VALUE(kOutOfMemory),
        BASE_VALUE(IBStream::kIBSeekSet),
        BASE_VALUE(IBStream::kIBSeekCur),
        BASE_VALUE(IBStream::kIBSeekEnd),
        VST_VALUE(kSample32),
        VST_VALUE(kSample64),
        VST_VALUE(kRealtime),
        VST_VALUE(kPrefetch),
        VST_VALUE(kOffline),
        VST_VALUE(Event::kNoteOnEvent),
        VST_VALUE(Event::kNoteOffEvent),
        VST_VALUE(Event::kDataEvent),
        VST_VALUE(Event::kPolyPressureEvent),
    };
}

// Two rows per identifier: its first and its last eight bytes.
void addIdentifier(std::vector<LayoutRow>& rows, const char* name,
                   const Steinberg::InterfaceID& plugin, const vst3host::Iid& host)
{
    // An identifier has 16 bytes, twice what the 64-bit numbers compared here can hold, so it is
    // split into halves at offsets 0 and 8.
    for (int half = 0; half < 2; ++half)
    {
        uint64_t a = 0;
        uint64_t b = 0;
        // Copied rather than read through a cast pointer, because a byte array need not be aligned
        // for a 64-bit number. The number obtained depends on the machine's byte order, but
        // equally on both sides, so the two are equal exactly when the eight bytes are.
        std::memcpy(&a, plugin.bytes + 8 * static_cast<ptrdiff_t>(half), 8);
        std::memcpy(&b, host.bytes + 8 * static_cast<ptrdiff_t>(half), 8);
        // The plug-in's half goes before the host's, the order in which a mismatch is worded. The
        // label tells which half differs, for example "IID::IComponent bytes 8-15".
        rows.emplace_back(std::string("IID::") + name + (half ? " bytes 8-15" : " bytes 0-7"), a,
                          b);
    }
}

// Identifiers are what queryInterface compares, so one wrong byte in the host's copy would make it
// ask for an interface the plug-in does not know. The 18 names below give 36 rows.
std::vector<LayoutRow> identifierRows()
{
    std::vector<LayoutRow> rows;
// One name serves as the label and as the member looked up on both sides. The macro writes into
// the local variable rows, so it works only inside this function and is undefined again at its
// end.
#define VST3_IDENTIFIER(Name) addIdentifier(rows, #Name, Steinberg::IID::Name, vst3host::IID::Name)
    VST3_IDENTIFIER(FUnknown);
    VST3_IDENTIFIER(IPluginBase);
    VST3_IDENTIFIER(IPluginFactory);
    VST3_IDENTIFIER(IPluginFactory2);
    VST3_IDENTIFIER(IComponent);
    VST3_IDENTIFIER(IAudioProcessor);
    VST3_IDENTIFIER(IEditController);
    VST3_IDENTIFIER(IAttributeList);
    VST3_IDENTIFIER(IBStream);
    VST3_IDENTIFIER(IStreamAttributes);
    VST3_IDENTIFIER(IHostApplication);
    VST3_IDENTIFIER(IComponentHandler);
    // The identifier stands directly in IID on both sides, although the interface itself is
    // declared in the nested namespace Linux, as slotRows shows.
    VST3_IDENTIFIER(IRunLoop);
    VST3_IDENTIFIER(IPlugFrame);
    VST3_IDENTIFIER(IPlugView);
    VST3_IDENTIFIER(IParameterChanges);
    VST3_IDENTIFIER(IParamValueQueue);
    VST3_IDENTIFIER(IEventList);
#undef VST3_IDENTIFIER
    return rows;
}

// layoutMismatches returns one line of text for each row whose two numbers differ, so an empty
// list means agreement. The checks are EXPECT and not ASSERT: one run reports the differences of
// all four tables, and the matcher prints the lines it found.
TEST(Vst3HostAbi, TheHostsDeclarationsLieLikeThePlugins)
{
    EXPECT_THAT(qxr_test::layoutMismatches(recordRows()), testing::IsEmpty());
    EXPECT_THAT(qxr_test::layoutMismatches(slotRows()), testing::IsEmpty());
    EXPECT_THAT(qxr_test::layoutMismatches(valueRows()), testing::IsEmpty());
    EXPECT_THAT(qxr_test::layoutMismatches(identifierRows()), testing::IsEmpty());
}

// A host copy of the event record without the padding before its union, and
// a handler with its middle methods swapped, as slips in one declaration
// would leave them.
#pragma pack(push, 4)
struct MislaidEvent
{
    // With packing 4 the fields lie at 0, 4, 8, 16, 18 and 20, and the size is 20 + 24 = 44. The
    // packing matters for the size: with its usual alignment of 8 the double would have the record
    // padded to 48, the size of the real Event, and the size row would find nothing.
    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    // Stands in for the union, with the 24 bytes the union takes in Event. A byte array needs no
    // alignment, so it follows type directly at 20, whereas the real union starts at 24.
    uint8_t noteOn[24];
};
#pragma pack(pop)

// Never instantiated or called; only the order of its virtual methods is used. All of them must
// stay virtual and in this order, because the expected messages name their slots.
class SwappedHandler
{
public:
    // The three FUnknown methods are written out here instead of inherited. They have to come
    // first, so that the handler's own methods start at slot 3 as in IComponentHandler.
    virtual int32_t queryInterface(const int8_t*, void**) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
    virtual int32_t beginEdit(uint32_t) = 0;
    // Takes slot 4, where the plug-in has performEdit; performEdit below moves to 5.
    // restartComponent stays at 6, since a swap leaves the slots behind it alone.
    virtual int32_t endEdit(uint32_t) = 0;
    virtual int32_t performEdit(uint32_t, double) = 0;
    virtual int32_t restartComponent(int32_t) = 0;

protected:
    // Not virtual, because a virtual destructor would add entries to the table. Being protected,
    // it also keeps anyone from deleting an object through this type.
    ~SwappedHandler() = default;
};

// Shows that empty lists in the test above mean agreement and not a comparison that finds nothing.
TEST(Vst3HostAbi, AMislaidFieldAndASwappedSlotAreReported)
{
    using Steinberg::Vst::Event;
    using Steinberg::Vst::IComponentHandler;
    // Six rows, of which three differ. The others must stay silent: type lies at 18 in both
    // records, beginEdit is slot 3 and restartComponent slot 6 in both classes. This shows that a
    // slip is reported where it is and does not spill over to its neighbours.
    const std::vector<std::string> mismatches = qxr_test::layoutMismatches({
        QXR_SAME_SIZE(Event, MislaidEvent),
        QXR_SAME_OFFSET(Event, MislaidEvent, type),
        QXR_SAME_OFFSET(Event, MislaidEvent, noteOn),
        QXR_SAME_SLOT(IComponentHandler, SwappedHandler, beginEdit),
        QXR_SAME_SLOT(IComponentHandler, SwappedHandler, performEdit),
        QXR_SAME_SLOT(IComponentHandler, SwappedHandler, restartComponent),
    });
    // ElementsAre requires exactly these messages in the order of the rows, so a change of wording
    // in the comparison has to be followed here. The sizes are those of a build that aligns double
    // and pointers to 8 bytes. A row for endEdit would add a fourth message, with 5 for the
    // plug-in and 4 for the host.
    EXPECT_THAT(mismatches, testing::ElementsAre(
                                "sizeof Event: the plug-in has 48, the host 44",
                                "Event::noteOn: the plug-in has 24, the host 20",
                                "IComponentHandler::performEdit: the plug-in has 4, the host 5"));
}

} // namespace
