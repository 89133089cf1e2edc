// Tuning files (".tun"): the reader that turns their text into a table of
// 128 pitches in semitones above MIDI note 0, and the reading of a file's
// bytes into the table the patch's tuning parameter takes.
//
// Thread: any; neither keeps state.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kTuningNotes = 128;
// The table of a file limits every entry to this many semitones.
constexpr float kTuningMaxSemitones = 150.0f;
// The longest file taken as a tuning (16 MiB): a tuning's text is a few
// kilobytes, and the reader's offsets stay far inside an int's range.
constexpr size_t kTuningMaxFileBytes = size_t{1} << 24;

// Fills table (128 entries) from the zero-terminated tuning text: equal
// temperament first, then the "note N=cents" lines of the first "[Tuning]"
// section, then those of the first "[Exact Tuning]" section, which win.
// A header in a comment line (first non-blank ";") starts no section.
// Returns table. A null text leaves equal temperament.
float* AM_parseTuningFile(float* table, const char* text);

// Fills table (128 entries) from length bytes of a tuning file (no
// terminator needed; a zero byte inside ends the text there) as the patch's
// tuning parameter takes it: an entry that is no finite number ("nan" and
// "inf" read as numbers, but no note can sound at them) is the note itself,
// and every entry is at most kTuningMaxSemitones. Returns whether the text
// has a "[Tuning]" or "[Exact Tuning]" section: without one it holds no
// tuning (it is some other text), and the table is equal temperament. A
// text longer than kTuningMaxFileBytes is not read: false, equal
// temperament.
bool AM_readTuningTable(float* table, const char* bytes, size_t length);
