// The value a MIDI controller gives the parameter an assignment binds it to:
// relative encoders with their step accumulator, 7- and 14-bit positions on
// a scale of 16128 steps, and the integer, fine, octave and semitone modes;
// and the position of a modulation-source selector's value in its menu.
//
// Thread: any; pure functions of their arguments.
#pragma once

#include "AudioModulesFrame/framework/AM_MenuRegistry.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdint>

namespace AM_MidiControllerValue
{

// The full scale of a controller position: 126 x 128, so that the controller
// values 126 and 127 both reach the maximum.
constexpr int32_t kFullScale = 16128;

// The new value of a parameter whose current value is current and whose range
// is [minimum, maximum], for the controller value (0 to 127) of an
// assignment of that controller type (MidiControllerType) and mode 1 to 5
// (MidiAssignMode normal, integer, fine, octaves, semitone). accumulator is
// the assignment's relative-step accumulator, which the whole-step encoders
// change. Any other mode keeps the current value. The result is clamped into
// the range; a result that is no number becomes the minimum.
float newValue(uint8_t controllerType, uint8_t mode, uint8_t controllerValue, float current,
               float minimum, float maximum, int32_t& accumulator);

// The divisor of the whole-step accumulator for a range: 128 / max(1, range),
// truncated and held to 1 to 10.
int32_t stepDivisor(float minimum, float maximum);

// The value of a modulation-source selector (AM_ParamFlag::kModSource) for a
// value in [0, maximum]: the menu's entries that offer the selector a value
// (AM_MenuRegistry::offersValueTo: an ID within its range that its source
// mask allows) are counted, and the value becomes the ID of the entry at
// position
// floor((count - 1) / maximum x value + 0.5). With no allowed entry, or a
// maximum of 0 or less, it is 0.
float selectorValue(const ParamInfo& info, const AM_MenuRegistry::Record& menu, float value);

// The inverse of selectorValue: the value in [0, maximum] whose position is
// that of the entry of the source in the menu, so that an encoder's step
// (or a 14-bit controller's other half) starts from the source the selector
// holds. A source the menu does not offer the selector, or a menu of one
// offered entry, gives the source itself.
float selectorPosition(const ParamInfo& info, const AM_MenuRegistry::Record& menu, float source);

} // namespace AM_MidiControllerValue
