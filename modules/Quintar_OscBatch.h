// The oscillator voice's batch: the calls of up to eight voices of a chunk
// set up one by one where the voice circuit runs the voice, their samples
// computed together, several voices in the lanes of one vector (four with
// SSSE3 or SSE4, eight with AVX2, chosen when the program runs), and each
// call finished where the circuit finishes its voice. Calls of a chunk
// after the first take the settings the parameters give from the first
// one. Calls that
// cannot share a vector (other quality, other stretch of the chunk, other
// selectors or process function) are computed in groups of their own; a
// processor without the batch loop's instructions computes every call with
// the voice's own loop. The sound is that of the voice's own loop, bit for
// bit.
//
// Thread: audio. Nothing here allocates or locks.
#pragma once

#include "AudioModulesFrame/framework/AM_VoiceBatch.h"
#include "modules/Quintar_OscBatchKernel.h"
#include "modules/Quintar_OscCall.h"

#include <cstdint>
#include <memory>

class Quintar_OscBatch final : public AM_VoiceBatch
{
public:
    Quintar_OscBatch();

    // False for a record that runs neither of the voice's process functions
    // and for a call that reads one of the voice's own CV buses; otherwise
    // remembers which process function the deferVoice that follows stands in
    // for.
    bool canDefer(const AM_RunRecord& record, const AM_ProcessContext& context) override;
    void beginChunk() override { answeredFor = nullptr; }
    void deferVoice(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                    AM_ProcessContext* context) override;
    void runBatch() override;
    void finishVoice(int32_t order) override;
    void clearBatch() override;

    // How the samples of a group of calls are computed: 0 by the voice's own
    // loop, else the number of voices one vector of the batch loop holds.
    static int32_t batchWidth();
    // Test hook: 0 makes every batch use the voice's own loop; -1 goes back
    // to what the processor offers. Thread: not while rendering.
    static void setBatchWidthLimit(int32_t limit);
    // Test hook: false makes canDefer refuse every call, so that the voice
    // circuit runs the voice voice by voice. Thread: not while rendering.
    static void setDeferring(bool on);

    // The fields canDefer's judgement rests on: the selector fields and the
    // bus fields after them.
    static constexpr int32_t kJudgedFields = 101;

private:
    // Whether a call with these parameters reads no bus that the voice's
    // own CV outputs write.
    static bool readsOnlyOtherBuses(const Quintar_OscParams& p);
    // Whether calls b and a share the batch loop's vectors.
    bool sameShape(const Quintar_OscVoice::Call& a, const Quintar_OscVoice::Call& b) const;
    void computeGroup(int32_t first, int32_t count);

    // Cleared once: a call the batch loop computes leaves the bus values no
    // selector may name unspecified (as the slot's last call left them).
    Quintar_OscVoice::Call calls[kMaxDeferred] = {};
    std::unique_ptr<Quintar_OscBatchKernel::Workspace> workspace;
    bool valid[kMaxDeferred] = {};
    int32_t count = 0;
    int32_t computed = 0;
    bool nextCalibrated = true;
    // The parameters whose calls canDefer judged in this chunk, and how.
    const float* answeredFor = nullptr;
    bool answer = false;
    // Whether the batch loop computes the waiting calls (which then read
    // fewer bus values), learnt with the first of them.
    bool batching = false;

    // The selector and bus fields readsOnlyOtherBuses last judged, and its
    // answer: the fields seldom change between chunks.
    int32_t judgedFields[kJudgedFields] = {};
    bool judged = false;
    bool judgement = false;
};
