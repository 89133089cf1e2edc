// The controller value formulas of MIDI assignments.
#include "AudioModulesFrame/engine/AM_MidiControllerValue.h"

#include "ObjectLibrary/MidiAssignMap.h"

#include <algorithm>
#include <cmath>

namespace AM_MidiControllerValue
{

namespace
{

// A 14-bit position splits into bits 0 to 6 and bits 7 to 13; a controller message replaces one
// half at a time.
constexpr int32_t kLowBits = 0x7F;
constexpr int32_t kHighBits = 0x3F80;
constexpr float kOctave = 12.0f;

// Modes that fall to the default step of 1 go through encoderValue's accumulator; the other steps
// are applied directly.
float stepOf(uint8_t mode)
{
    switch (mode)
    {
        case MidiAssignMode::kOctaves:
            return 12.0f;
        case MidiAssignMode::kSemitone:
            return 0.1f;
        case MidiAssignMode::kFine:
            return 0.01f;
        default:
            return 1.0f;
    }
}

// The octave of a value for the octave mode.
float octaveOf(float value)
{
    // Callers subtract two of these results, so the offset of ten octaves cancels out.
    return std::floor((value + 120.0f) / kOctave);
}

// The relative encoders: the signed change of the message.
float encoderValue(uint8_t type, uint8_t mode, uint8_t controllerValue, float current,
                   float minimum, float maximum, int32_t& accumulator)
{
    // kEncoder64 counts from a centre of 64: 65 is +1, 63 is -1. Otherwise the value is seven-bit
    // two's complement: 1 is +1, 127 is -1.
    const int32_t change = type == MidiControllerType::kEncoder64 ? controllerValue - 64
                           : controllerValue < 64                 ? controllerValue
                                                                  : controllerValue - 128;
    const float step = stepOf(mode);
    if (step != 1.0f)
        return current + static_cast<float>(change) * step;
    // Small changes collect until they fill a divisor. With a range of 40 the divisor is 3, so a
    // change of 4 gives one step and leaves 1. The division truncates toward zero, so -4 gives -1
    // and leaves -1.
    accumulator += change;
    const int32_t divisor = stepDivisor(minimum, maximum);
    const int32_t steps = accumulator / divisor;
    accumulator -= steps * divisor;
    return current + static_cast<float>(steps);
}

// The absolute controllers: a 14-bit position of which the message sets the
// high or (fine) the low seven bits.
float positionValue(uint8_t type, uint8_t mode, uint8_t controllerValue, float current,
                    float minimum, float maximum)
{
    const float range = maximum - minimum;
    int32_t position = 0;
    // The stored half of the position is recovered from the current value. A range of 0 would
    // divide by zero, so the position stays 0 and the result is the minimum.
    if (range != 0.0f)
    {
        float normalized = (current - minimum) / range;
        // A current value that is no number counts as the minimum.
        normalized = normalized >= 0.0f ? std::min(normalized, 1.0f) : 0.0f;
        position =
            static_cast<int32_t>(std::floor(normalized * static_cast<float>(kFullScale) + 0.5f));
    }
    // Fine replaces the low half: 8192 with value 5 becomes 8197. Other modes replace the high
    // half, and controllers that are not 14-bit get a low half of 0.
    if (mode == MidiAssignMode::kFine)
        position = (position & kHighBits) | controllerValue;
    else
        position = controllerValue * 128 +
                   (type == MidiControllerType::kContinuous14bit ? (position & kLowBits) : 0);
    const float value =
        static_cast<float>(position) * range / static_cast<float>(kFullScale) + minimum;
    // Value 127 gives position 16256, beyond the full scale; in a range of 0 to 100 that would be
    // about 100.8.
    return std::min(value, maximum);
}

} // namespace

int32_t stepDivisor(float minimum, float maximum)
{
    // The floor of 1 keeps an empty or inverted range from dividing by zero. Ranges above 128
    // truncate to 0, which the clamp lifts to 1, so encoderValue can divide by the result.
    const float range = std::max(1.0f, maximum - minimum);
    const float divisor = std::trunc(128.0f / range);
    return static_cast<int32_t>(std::clamp(divisor, 1.0f, 10.0f));
}

float newValue(uint8_t controllerType, uint8_t mode, uint8_t controllerValue, float current,
               float minimum, float maximum, int32_t& accumulator)
{
    // This leaves before the accumulator changes and returns the current value unclamped.
    if (mode < MidiAssignMode::kNormal || mode > MidiAssignMode::kSemitone)
        return current;
    const bool relative = controllerType == MidiControllerType::kEncoder127 ||
                          controllerType == MidiControllerType::kEncoder64;
    float value =
        relative ? encoderValue(controllerType, mode, controllerValue, current, minimum, maximum,
                                accumulator)
                 : positionValue(controllerType, mode, controllerValue, current, minimum, maximum);
    switch (mode)
    {
        case MidiAssignMode::kInteger:
            // The change is rounded, not the value, so a fraction in current survives: from 2.25
            // toward 5.0 the change 2.75 becomes 3, giving 5.25.
            value = current + std::floor(value - current + 0.5f);
            break;
        case MidiAssignMode::kOctaves:
            // The place within the octave is kept: from 7, a raw value of 25 lies two octaves up
            // and gives 31. A result outside the range is dropped, since clamping it would lose
            // that place.
            value = current + kOctave * (octaveOf(value) - octaveOf(current));
            if (value > maximum || value < minimum)
                value = current;
            break;
        case MidiAssignMode::kSemitone:
            if (controllerType != MidiControllerType::kEncoder127)
            {
                // These octaves are centred on multiples of 12: a current value of 0 lies in the
                // one starting at -6. Controller values 0, 64 and 127 then give -5.9, 0 and 5.9.
                const float octave = std::floor((current + 126.0f) / kOctave);
                const float semitone =
                    std::trunc(static_cast<float>(controllerValue) * 118.0f / 127.0f);
                value = (semitone + 1.0f) * 0.1f + kOctave * octave - 126.0f;
                value = std::clamp(value, minimum, maximum);
            }
            break;
        default:
            break;
    }
    // A NaN passes through std::clamp unchanged, so it must be caught first.
    if (std::isnan(value))
        return minimum;
    return std::clamp(value, minimum, maximum);
}

namespace
{

// The entries of the menu that offer the selector a value.
int32_t offeredCount(const ParamInfo& info, const AM_MenuRegistry::Record& menu)
{
    int32_t count = 0;
    for (const AM_MenuRegistry::Item& item : menu.items)
        count += AM_MenuRegistry::offersValueTo(item, info) ? 1 : 0;
    return count;
}

} // namespace

float selectorValue(const ParamInfo& info, const AM_MenuRegistry::Record& menu, float value)
{
    // Only the sources the selector takes: one beyond its range, clamped
    // by the engine, played its last source at many controller positions.
    const auto allowed = [&info](const AM_MenuRegistry::Item& item)
    { return AM_MenuRegistry::offersValueTo(item, info); };
    const int32_t count = offeredCount(info, menu);
    // The negated comparison also rejects a NaN maximum. A NaN value would survive the clamp below
    // and make the integer cast undefined.
    if (count == 0 || !(info.maxValue > 0.0f) || std::isnan(value))
        return 0.0f;
    // With 5 offered entries and a maximum of 100, the value 60 scales to 2.4 and selects position
    // 2, the third offered entry.
    const float scaled = std::floor(static_cast<float>(count - 1) / info.maxValue * value + 0.5f);
    const int32_t position =
        static_cast<int32_t>(std::clamp(scaled, 0.0f, static_cast<float>(count - 1)));
    int32_t k = 0;
    for (const AM_MenuRegistry::Item& item : menu.items)
    {
        if (!allowed(item))
            continue;
        if (k++ == position)
            return static_cast<float>(item.id);
    }
    return 0.0f;
}

float selectorPosition(const ParamInfo& info, const AM_MenuRegistry::Record& menu, float source)
{
    const int32_t count = offeredCount(info, menu);
    // Fewer than two entries would make the divisor count - 1 zero or negative.
    if (count < 2 || !(info.maxValue > 0.0f) || std::isnan(source))
        return source;
    int32_t position = 0;
    for (const AM_MenuRegistry::Item& item : menu.items)
    {
        if (!AM_MenuRegistry::offersValueTo(item, info))
            continue;
        // With 5 offered entries and a maximum of 100, position 2 gives 50, which selectorValue
        // maps back to position 2. If an ID occurs twice, the first offered entry wins.
        if (static_cast<float>(item.id) == source)
            return static_cast<float>(position) * info.maxValue / static_cast<float>(count - 1);
        ++position;
    }
    return source;
}

} // namespace AM_MidiControllerValue
