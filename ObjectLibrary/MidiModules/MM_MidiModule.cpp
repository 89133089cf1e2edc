// The MIDI module chain: the base's dispatcher and pass-through operations,
// the null module and the control-change record.
#include "ObjectLibrary/MidiModules/MM_MidiModule.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <climits>

namespace
{

using namespace AM_MidiEventType;

// Routes an incoming event to a typed operation of the module, whose default hands the call to the
// same operation of next, so a call travels down the chain until an override or the null module
// stops it. Controller-like events are first turned into a ControlEvent, which can also be stored
// in and restored from a word stream. A new module already has the null module behind it, so the
// pass-through operations call next without testing it.
constexpr float kHighestKey = 127.0f;

// The value truncated toward zero, held inside the 32-bit range (no number
// gives 0), so that no float converts out of range.
int32_t truncated(float value)
{
    // NaN is unequal to itself and would fail both range tests below, so it has to be caught
    // before the cast.
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // As a float this limit rounds up to 2147483648, so the cast sees at most 2147483520, the next
    // float below.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

} // namespace

// ------------------------------------------------------------ ControlEvent

void ControlEvent::write(AM_ByteStream& stream) const
{
    stream.writeWord(kStreamTag);
    // A negative controller survives the unsigned word: -1 goes out as 0xFFFFFFFF and the cast in
    // read turns it back into -1.
    stream.writeWord(static_cast<uint32_t>(controller));
    stream.writeFloat(value);
}

bool ControlEvent::read(AM_ByteStream& stream)
{
    uint32_t word = 0;
    if (!stream.readWord(word))
        return false;
    if (word == kStreamTag && !stream.readWord(word))
        return false;
    float readValue = 0.0f;
    if (!stream.readFloat(readValue))
        return false;
    // Assigned only after the last read has succeeded, which is what leaves the record whole when
    // the stream ends early.
    controller = static_cast<int32_t>(word);
    value = readValue;
    return true;
}

ControlEvent ControlEvent::fromMidiEvent(const AM_MidiEvent& event)
{
    const auto channel = static_cast<int32_t>(event.id);
    switch (static_cast<int32_t>(event.type))
    {
        case kController:
            return {channel, truncated(event.field1), event.field2, 0.0f};
        case kPitchBend:
            return {channel, kBendController, event.field2, 0.0f};
        case kModWheel:
            return {channel, kWheelController, event.field2, 0.0f};
        case kAftertouch:
        {
            // Added in 64 bits because a field1 held at INT32_MAX plus 1100 would overflow 32. Key
            // 60 gives 1160, and -1 gives 1099.
            const int64_t controller = int64_t{truncated(event.field1)} + kPressureBase;
            return {channel, static_cast<int32_t>(std::min<int64_t>(controller, INT32_MAX)),
                    event.field2, 0.0f};
        }
        default:
            AM_STD::log("ControlEvent fromMidiEvent(AM_MidiEvent e) bad type: %d",
                        static_cast<int32_t>(event.type));
            return {kBadChannel, 0, 0.0f, 0.0f};
    }
}

// ----------------------------------------------------------- MM_MidiModule

MM_MidiModule::MM_MidiModule() : next(&MM_Null::shared()) {}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the overrides take their copy
bool MM_MidiModule::handleEvent(AM_MidiEvent event)
{
    switch (static_cast<int32_t>(event.type))
    {
        case kNote:
        {
            // The negated comparison also catches NaN. It tests the untruncated key, so 127.5 is
            // dropped although it would truncate to 127.
            if (!(event.field1 <= kHighestKey))
                return true;
            const int32_t key = truncated(event.field1);
            if (key < 0)
                AM_STD::log("key %d not in range 0-127", key);
            noteEvent({static_cast<int32_t>(event.id), key, event.field2});
            return true;
        }
        case kController:
        case kPitchBend:
        case kModWheel:
        case kAftertouch:
            controlEvent(ControlEvent::fromMidiEvent(event));
            return true;
        case kAllNotesOff:
            // The default allNotesOff already runs down the chain, and the event then follows it.
            // With default modules A, B and C, an event given to A calls B's allNotesOff twice and
            // C's three times, so overrides must tolerate repeats.
            allNotesOff();
            return next->handleEvent(event);
        case kSustain:
            sustainEvent(event.field2);
            return true;
        case kValuePair:
            valuePairEvent(event.field1, event.field2);
            return true;
        case kValueIndex:
            valueIndexEvent(event.field1, truncated(event.field2));
            return true;
        default:
            return next->handleEvent(event);
    }
}

void MM_MidiModule::setNext(MM_MidiModule* module)
{
    // Stored without a test, while the defaults call through it: pass a real module that outlives
    // its use here, and never close a loop.
    next = module;
}

void MM_MidiModule::noteEvent(MM_Note note)
{
    next->noteEvent(note);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the overrides take their copy
void MM_MidiModule::controlEvent(ControlEvent event)
{
    next->controlEvent(event);
}

void MM_MidiModule::allNotesOff()
{
    next->allNotesOff();
}

void MM_MidiModule::sustainEvent(float value)
{
    next->sustainEvent(value);
}

void MM_MidiModule::valuePairEvent(float first, float second)
{
    next->valuePairEvent(first, second);
}

void MM_MidiModule::valueIndexEvent(float value, int32_t index)
{
    next->valueIndexEvent(value, index);
}

void MM_MidiModule::extraEventA(int32_t value, void* data)
{
    next->extraEventA(value, data);
}

void MM_MidiModule::extraEventB(int32_t value, void* data)
{
    next->extraEventB(value, data);
}

// ------------------------------------------------------------------ MM_Null

MM_Null::MM_Null() : MM_MidiModule(this) {}

MM_Null& MM_Null::shared()
{
    // Built on first use, so a module constructed during static initialization can already point
    // at it. Its constructor passes itself as next, since the default base constructor would call
    // shared() again while this object is still being built.
    static MM_Null module;
    return module;
}

bool MM_Null::handleEvent(AM_MidiEvent)
{
    return false;
}

void MM_Null::setNext(MM_MidiModule*)
{
    AM_ASSERT(false, "Can't setNext on null object!");
}
