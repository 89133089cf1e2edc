// The static parameter tables of the voice circuit and the main-loop
// circuit, with the value names of the voice circuit's enumerations. Built
// once at load; read-only afterwards except for the maximum of the voice
// table's "Mode" record, which a voice circuit with mode names of its own
// rewrites.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdint>

namespace AM_VoiceCircuitParams
{

constexpr int kVoiceRecords = 37;
constexpr int kFullOwnCount = 34;    // records 0 to 33
constexpr int kReducedOwnCount = 15; // records 0 to 14
constexpr int kMainLoopRecords = 3;

// Voice table record numbers that the circuits treat specially.
constexpr int kVoicesRecord = 0;
constexpr int kModeRecord = 2;
constexpr int kGlideModeRecord = 3;
constexpr int kBendUpRecord = 7;
constexpr int kBendDownRecord = 8;
constexpr int kPriorityRecord = 23;
constexpr int kContinuousEnvRecord = 25;

// Main-loop record numbers.
constexpr int kOutputRecord = 0;
constexpr int kRandomRecord = 1;
constexpr int kRandomizeRecord = 2;

ParamInfo* voiceTable();
// Used in place of record 0 when voices are counted by number.
ParamInfo* numericVoiceCountRecord();
// Used in place of record 25 when continuous envelopes are on by default.
ParamInfo* continuousEnvelopeOnRecord();
ParamInfo* mainLoopTable();

// Value-name lists, in value order.
const AM_String32* voiceCountWords(); // 3
const AM_String32* voiceCounts();     // 9
const AM_String32* voiceModes();      // 5
const AM_String32* notePriorities();  // 3
const AM_String32* glideModes();      // 2
const AM_String32* bendRanges();      // 27
constexpr int kVoiceCountWordCount = 3;
constexpr int kVoiceCountCount = 9;
constexpr int kNumericVoiceCountNames = 6;
constexpr int kVoiceModeCount = 5;
constexpr int kNotePriorityCount = 3;
constexpr int kGlideModeCount = 2;
constexpr int kBendRangeCount = 27;

} // namespace AM_VoiceCircuitParams
