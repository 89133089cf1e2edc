// Tuning files (".tun"): the reader that turns their text into a table of
// 128 pitches in semitones above MIDI note 0, and the loader that hands a
// table to the patch's tuning parameter.
//
// Thread: any; the reader keeps no state. The loader runs on the thread that
// loads presets.
#pragma once

#include <cstddef>
#include <cstdint>

class AM_ParameterInterface;

constexpr int32_t kTuningNotes = 128;
// The loader limits every entry to this many semitones.
constexpr float kTuningMaxSemitones = 150.0f;

// Fills table (128 entries) from the zero-terminated tuning text: equal
// temperament first, then the "note N=cents" lines of the first "[Tuning]"
// section, then those of the first "[Exact Tuning]" section, which win.
// Returns table. A null text leaves equal temperament.
float* AM_parseTuningFile(float* table, const char* text);

// Parses length bytes of a tuning file (no terminator needed), limits every
// entry to at most 150 and sets the data block parameter tuneParameterID to
// the 128 floats. A negative ID logs "Error can't load tuning: Tune
// Parameter ID not set." and loads nothing. False when nothing was loaded.
bool AM_loadTuning(AM_ParameterInterface& parameters, int32_t tuneParameterID, const char* bytes,
                   size_t length);
