// The face of a voice circuit module that computes several voices of a
// chunk together. The voice circuit runs its modules voice by voice; for
// such a module it hands over each voice's call where the process function
// would run (deferVoice, through the module's parameter copy and in-objects
// as usual), lets the module compute all of them at once (runBatch) and then
// finishes each voice, in the same order, where the process function would
// have returned (finishVoice): the module writes that voice's outputs, and
// the modules after it run for the voice as before. The sound is the same
// as that of the process function voice by voice; the circuit keeps the
// modulation bus and the order of everything the voices share as they
// would be without the batch.
//
// Thread: audio. Nothing here allocates or locks.
#pragma once

#include <cstdint>

struct AM_ProcessContext;
struct AM_RunRecord;

class AM_VoiceBatch
{
public:
    virtual ~AM_VoiceBatch() = default;

    // A new chunk begins: what the batch learnt about the last one's
    // parameters no longer holds.
    virtual void beginChunk() {}
    // Whether this voice's call may wait for the batch: false when the call
    // would read a bus lane that the module itself writes for the voices
    // before it (the batch writes those later).
    virtual bool canDefer(const AM_RunRecord& record, const AM_ProcessContext& context) = 0;
    // In place of the process function, with its arguments: everything of
    // the call that comes before its samples. At most one call per voice
    // waits at a time, and at most kMaxDeferred in all.
    virtual void deferVoice(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                            AM_ProcessContext* context) = 0;
    // Computes the samples of every waiting call not computed yet.
    virtual void runBatch() = 0;
    // The rest of the order-th waiting call (0 for the first deferred since
    // the last clearBatch): its outputs into the bus and the audio buses.
    virtual void finishVoice(int32_t order) = 0;
    // Forgets the waiting calls; every one has been finished.
    virtual void clearBatch() = 0;

    static constexpr int32_t kMaxDeferred = 8;

    // The process function the voice circuit runs in place of the module's
    // own: deferVoice of the record's module, then the record's
    // kVoiceDeferred flag set; nothing when the module has no batch face.
    static void deferThroughRecord(uint32_t* chunkOffset, uint32_t* chunkLength,
                                   AM_RunRecord* record, AM_ProcessContext* context);
};
