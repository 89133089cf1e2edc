// The step sequencer's playback inside the oscillator voice: the 16 steps cut
// into segments by the Seq sources in use, clocked by tempo or time, morphed
// between the 8 snapshots, written into the Seq4 .. Seq16 sources, with gate
// messages at each step change; and the step display for the editor.
//
// Thread: audio (the voice process). Nothing here allocates.
#pragma once

#include "modules/Quintar_OscParams.h"

#include <cstdint>

class Quintar_Osc;
struct AM_ProcessContext;

namespace Quintar_OscSequence
{

constexpr int32_t kSegments = 4;
constexpr int32_t kSteps = 16;
constexpr int32_t kSnapshots = 8;
constexpr float kUnusedLength = 17.0f;

// The sequencer settings of one call.
struct Plan
{
    int32_t count = 0;                // segments in use, 1 .. 4
    double length[kSegments] = {};    // steps; unused slots 17
    double start[kSegments] = {};     // first step of each segment
    double increment[kSegments] = {}; // steps per 16-sample block
    int32_t source[kSegments] = {};   // Seq4 .. Seq16 by the segment's end
    double stepRate = 0.0;            // steps per block before the Multiply factor
    double snapshotIncrement = 0.0;   // snapshot phase per block
    double term = 0.0;                // source x depth, or 0
    double morph = 0.0;               // Snapshot Morph
};

// The segment ends, clock and snapshot motion of this call from the usage
// counts and the source table of the voice. With a snapshot modulation
// source the voice's snapshot phase restarts at 0 on every call.
Plan makePlan(const Quintar_OscParams& p, Quintar_OscVoiceState& voice,
              const AM_ProcessContext& context);

// A voice start with a snapshot modulation source: the term from
// sourceValue, the value the source takes in the voice's first block. The
// start clears the source table, so the value makePlan read there is not
// the one the voice starts on.
void takeStartValue(Plan& plan, const Quintar_OscParams& p, float sourceValue);

// A voice start: places the segments by Gate/Trigger ("sync" aligns them with
// the song position, "gate" restarts them, "free" leaves them) and forgets
// the remembered steps and latest values. With "sync" and a tempo or rate of
// 0 the segments start at step 0 like "gate". startBlock is the voice's first
// 16-sample block in the chunk, whose start the context's position gives.
void startVoice(Plan& plan, const Quintar_OscParams& p, Quintar_OscVoiceState& voice,
                const AM_ProcessContext& context, uint32_t startBlock);

// The snapshot position: a in 0 .. 7 (floor modulo 8, also for negative
// positions), b = (a + 1) mod 8, f its fraction.
struct Morph
{
    int32_t a = 0;
    int32_t b = 1;
    float f = 0.0f;
};
Morph morphAt(double position);

// The blocks of a call, 16 samples each, one after the other: each advances
// the snapshot phase and the segments, writes the Seq sources, sends gate
// changes through the module and leaves Seq4 .. Seq16 in seq[block].
void playBlocks(const Plan& plan, Quintar_Osc& osc, Quintar_OscVoiceState& voice,
                int32_t voiceIndex, uint32_t blocks, float (*seq)[4]);

// The display for the editor: the morphed step values, the step lights and
// the snapshot meter, and the block counter that keeps the sequencer
// module's own display from overwriting them.
void showDisplay(const Plan& plan, Quintar_Osc& osc, Quintar_OscVoiceState& voice,
                 uint64_t blockCounter);

} // namespace Quintar_OscSequence
