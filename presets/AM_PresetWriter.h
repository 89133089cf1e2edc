// The writer of the native text preset: the metadata block, the header
// lines, the modulation source lists and one section per module with a line
// per stored parameter, produced piece by piece through a report procedure.
//
// Thread: the thread that asks for the state (never audio), one call at a
// time per parameter manager (the state codec holds its lock around it).
#pragma once

#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"

#include <cstdint>
#include <string>
#include <string_view>

class AM_ParaMan;

namespace AM_PresetWriter
{

// Writes the text preset of manager by calling report(context, piece) once
// per piece, in order; the pieces have no terminator of their own. Adds, for
// every data-block parameter written, its block size plus 16 to
// *binaryBytes (the caller zeroes it first; may be null), sets
// AM_ParamFlag::kChunkPending on it, may fill "MidiA" and "MidiP" from the metadata,
// and leaves the manager's current module at the last module written.
// Writes the same text every time the table is unchanged. A null report
// logs "AM_ParaMan::createSetting: inParamReportProc is NULL!\n".
void createSetting(AM_ParaMan& manager, AM_SettingReport report, void* context,
                   int64_t* binaryBytes);

// The product a text preset names after "#AM=": the product name of the
// descriptor, except that this edition ("QuintarXR") writes the name of its
// preset family, "Quintar", which its built-in preset and its preset lists
// carry.
const char* presetProductName(const char* productName);

// The name a module preset gives a module on its "#cm=" line: the short
// name without up to two trailing characters of code 64 or less (digits,
// blanks, punctuation), and never shorter than one character, so that
// "Osc1" and "Osc2" are both "Osc" and either loads into the other.
std::string modulePresetName(std::string_view shortName);

// A floating-point parameter's value as written: the shortest text that the
// preset reader reads back to the same float ("0.35", "-7.25", "1e-05",
// "-0"), without the locale; "nan" and "inf" for values that are not
// finite, which the reader refuses.
std::string formatValue(float value);

// An integer parameter's value as written: the nearest integer, halves away
// from zero, saturated to the 32-bit range (NaN gives 0).
int32_t roundValue(float value);

} // namespace AM_PresetWriter
