// The oscillator voice's own list of internal signals: its output, CV,
// inverter, rectifier, quantiser and sample-and-hold selectors, and the source
// selectors of its child modules and of the step sequencer, all store an index
// of this list. The order is part of the preset format.
//
// Thread: any. The list is a constant of the program.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>

struct ParamInfo;

namespace Quintar_OscSourceList
{

// Entries in the table; the selectors offer the first kSelectable of them
// (0 to 74), so the last entry can never be chosen.
constexpr int32_t kEntries = 76;
constexpr int32_t kSelectable = 75;

// Indices of the list, by name.
enum Source : int32_t
{
    kNone = 0,
    kCurrent = 1,
    kPink = 2,
    kWhite = 3,
    kOsc1Raw = 4,
    kOsc2Raw = 5,
    kOsc3Raw = 6,
    kOsc4Raw = 7,
    kOsc1 = 8,
    kOsc2 = 9,
    kOsc3 = 10,
    kOsc4 = 11,
    kLowpass1 = 12,
    kHighpass1 = 13,
    kLowpass2 = 14,
    kHighpass2 = 15,
    kMultiple1 = 16,
    kMultiple2 = 17,
    kMultiple3 = 18,
    kMultiple4 = 19,
    kInverter1 = 20,
    kInverter2 = 21,
    kRectifier1 = 22,
    kRectifier2 = 23,
    kLag1A = 24,
    kLag1B = 25,
    kLag2A = 26,
    kLag2B = 27,
    kSeq4 = 28,
    kSeq8 = 29,
    kSeq12 = 30,
    kSeq16 = 31,
    kADSR1 = 32,
    kADSR2 = 33,
    kADSR3 = 34,
    kADSR4 = 35,
    kModWheel = 36,
    kPitchWheel = 37,
    kVelocity = 38,
    kKey1 = 39,
    kPressure = 40,
    kBreath = 41,
    kGate = 42,
    kXPress = 43,
    kBP1 = 44,
    kBP2 = 45,
    kLP6_1 = 46,
    kLP6_2 = 47,
    kLP12_1 = 48,
    kLP12_2 = 49,
    kLP18_1 = 50,
    kLP18_2 = 51,
    kLFO1Tri = 52,
    kLFO2Tri = 53,
    kQuantiser1 = 54,
    kSampleHold1 = 55,
    kLFO1Sqr = 56,
    kLFO2Sqr = 57,
    kLFO1Rnd = 58,
    kLFO2Rnd = 59,
    kFilter3LP = 60,
    kFilter4LP = 61,
    kFilter3HP = 62,
    kFilter4HP = 63,
    kFilter3BP = 64,
    kFilter4BP = 65,
    kMap1 = 66,
    kMap2 = 67,
    kRamp1 = 68,
    kRamp2 = 69,
    kKey2 = 70,
    kUnused71 = 71,
    kRandom = 72,
    kAlternate = 73,
    kStackIndex = 74,
    kUnused75 = 75,
};

// The kEntries names, index order.
const AM_String32* names();

// Gives a selector's descriptor the mask of the sources a voice plays, so
// that the editor offers those alone: a selector set to any other reads 0
// in the voice and is stored back as 0. "LFO2 Tri" is not offered either:
// the voice reads it four lanes after the first LFO's triangle, and the
// product's patch has no second LFO there (that lane is the mapper's, which
// "Map1" offers). A stored "LFO2 Tri" still plays that lane.
void maskToPlayedSources(ParamInfo& selector);

} // namespace Quintar_OscSourceList
