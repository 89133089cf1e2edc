// The component base: reference count, host context, buses and setup.
#include "AM_VST3/AM_VST3_AudioEffect.h"

#include "AM_VST3/AM_VST3_Text.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"

#include <bit>
#include <cstring>
#include <utility>

namespace Steinberg
{

uint32 FObject::releaseCount()
{
    // fetch_sub returns the count before the subtraction, so a count of 2 gives left = 1. The
    // release half publishes this thread's writes, and the acquire half lets the thread that
    // reaches 0 see those of the others before it deletes.
    const uint32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    // Returns the local copy, since refCount may be gone by now.
    return left;
}

const char* const* FObject::baseClassNames() const
{
    // An override must end its list with nullptr too, as isTypeOf walks it until that entry. The
    // array is static because its address is returned.
    static const char* const kNone[] = {nullptr};
    return kNone;
}

bool FObject::isTypeOf(const char* name, bool askBaseClass) const
{
    if (!name)
        return false;
    if (std::strcmp(name, isA()) == 0)
        return true;
    if (!askBaseClass)
        return false;
    for (const char* const* base = baseClassNames(); *base; ++base)
        if (std::strcmp(name, *base) == 0)
            return true;
    return false;
}

namespace Vst
{

int32 Bus::channelCount() const
{
    if (mediaType == kEvent)
        return eventChannels;
    // The arrangement has one bit per speaker, so the number of set bits is the channel count:
    // 0b11 gives 2, and an empty arrangement 0.
    return std::popcount(arrangement);
}

Component::~Component()
{
    // Covers an object destroyed without terminate, which otherwise has already cleared the
    // pointer, so the reference is dropped once.
    if (hostContext)
        hostContext->release();
}

tresult Component::initialize(FUnknown* context)
{
    return AM_STD::callGuarded("Component::initialize", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   // A second call leaves the first context and its reference as
                                   // they are. A null context is accepted but stores nothing, so a
                                   // later call can still supply one.
                                   if (hostContext)
                                       return kResultFalse;
                                   hostContext = context;
                                   if (hostContext)
                                       hostContext->addRef();
                                   return kResultOk;
                               });
}

tresult Component::terminate()
{
    return AM_STD::callGuarded("Component::terminate", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   // Destroys the Bus objects, so pointers obtained from findBus
                                   // are invalid from here on.
                                   removeAllBusses();
                                   if (hostContext)
                                   {
                                       FUnknown* context = hostContext;
                                       // The member is cleared before release, so code that runs
                                       // during the release no longer finds the old context here.
                                       hostContext = nullptr;
                                       context->release();
                                   }
                                   return kResultOk;
                               });
}

tresult Component::getControllerClassId(TUID classId)
{
    (void)classId;
    return kResultFalse;
}

tresult Component::setIoMode(int32 mode)
{
    (void)mode;
    return kNotImplemented;
}

std::vector<Bus>* Component::busList(MediaType type, BusDirection dir)
{
    // as_const selects the const overload; without it this function would call itself endlessly.
    // Casting the const away is valid because this object is not const here.
    return const_cast<std::vector<Bus>*>(std::as_const(*this).busList(type, dir));
}

const std::vector<Bus>* Component::busList(MediaType type, BusDirection dir) const
{
    // An unknown media type or direction yields null, which callers must check before use.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

const Bus* Component::findBus(MediaType type, BusDirection dir, int32 index) const
{
    const std::vector<Bus>* list = busList(type, dir);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size())
        return nullptr;
    // Points into the vector: adding a bus to the same list may move its elements and leave this
    // pointer dangling.
    return &(*list)[static_cast<size_t>(index)];
}

int32 Component::getBusCount(MediaType type, BusDirection dir)
{
    return AM_STD::callGuarded("Component::getBusCount", int32(0),
                               [&]() -> int32
                               {
                                   const std::vector<Bus>* list = busList(type, dir);
                                   return list ? static_cast<int32>(list->size()) : 0;
                               });
}

tresult Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    return AM_STD::callGuarded("Component::getBusInfo", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   // An unknown bus returns before anything is written, so the
                                   // caller's record keeps its old content.
                                   const Bus* found = findBus(type, dir, index);
                                   if (!found)
                                       return kInvalidArgument;
                                   // Clears the whole record first, so that no stale bytes of the
                                   // caller's memory remain behind a short name.
                                   std::memset(&bus, 0, sizeof bus);
                                   bus.mediaType = type;
                                   bus.direction = dir;
                                   bus.channelCount = found->channelCount();
                                   AM_VST3_Text::copy16(bus.name, 128, found->name.c_str());
                                   bus.busType = found->busType;
                                   bus.flags = found->flags;
                                   return kResultOk;
                               });
}

tresult Component::getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo)
{
    (void)inInfo;
    (void)outInfo;
    return kNotImplemented;
}

tresult Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    return AM_STD::callGuarded("Component::activateBus", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   // Looks the bus up again rather than through findBus, which
                                   // gives only const access. Only the flag is recorded here; any
                                   // nonzero state counts as active.
                                   std::vector<Bus>* list = busList(type, dir);
                                   if (!list || index < 0 ||
                                       static_cast<size_t>(index) >= list->size())
                                       return kInvalidArgument;
                                   (*list)[static_cast<size_t>(index)].active = state != 0;
                                   return kResultOk;
                               });
}

tresult Component::setActive(TBool state)
{
    (void)state;
    return kResultOk;
}

void Component::addAudioInput(const char* name, SpeakerArrangement arrangement, int32 busType,
                              uint32 flags)
{
    // The initializers are positional and must follow the field order of Bus. The bus gets the
    // next free index of its list and starts inactive, whatever its flags say; name must not be
    // null.
    audioInputs.push_back(Bus{name, kAudio, busType, flags, arrangement, 0, false});
}

void Component::addAudioOutput(const char* name, SpeakerArrangement arrangement, int32 busType,
                               uint32 flags)
{
    audioOutputs.push_back(Bus{name, kAudio, busType, flags, arrangement, 0, false});
}

void Component::addEventInput(const char* name, int32 channels)
{
    // kDefaultActive is only what the host is told: active itself stays false until activateBus.
    // The arrangement is empty because channelCount takes the count of an event bus from channels.
    eventInputs.push_back(
        Bus{name, kEvent, kMain, BusInfo::kDefaultActive, SpeakerArr::kEmpty, channels, false});
}

void Component::removeAllBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
}

AudioEffect::AudioEffect()
{
    // Gives getProcessSetup usable values before storeProcessSetup has been called.
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

tresult AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    return AM_STD::callGuarded("AudioEffect::getBusArrangement", tresult(kInternalError),
                               [&]() -> tresult
                               {
                                   // Searches only audio buses, as event buses have no arrangement
                                   // to report; arr is left untouched when the index is out of
                                   // range.
                                   const Bus* found = findBus(kAudio, dir, index);
                                   if (!found)
                                       return kInvalidArgument;
                                   arr = found->arrangement;
                                   return kResultOk;
                               });
}

} // namespace Vst
} // namespace Steinberg
