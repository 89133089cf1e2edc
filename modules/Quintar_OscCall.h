// One call of the oscillator voice's process for one voice: everything the
// call works out before its samples (checked selectors, pitch and tables,
// shapes, ramps, the sequencer's steps, the noise and the values it reads
// from the modulation bus), and the steps that follow the samples (lane
// states, catch phases, decimation, CV outputs, the editor's display).
//
// The samples themselves are computed either by the voice's own loop (one
// voice, its four lanes in one vector: the reference form) or by the batch
// loop that computes several voices together (Quintar_OscBatch). Both start
// from the same set-up and end in the same finishing steps, so a voice
// sounds the same whichever loop computed it.
//
// Thread: audio. Nothing here allocates or locks.
#pragma once

#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/Quintar_OscCores.h"
#include "modules/Quintar_OscParams.h"
#include "modules/Quintar_OscSequence.h"
#include "modules/Quintar_OscSourceList.h"

#include <bit>
#include <cstdint>
#include <type_traits>

class Quintar_Osc;
struct AM_ProcessContext;
struct AM_RunRecord;

namespace Quintar_OscVoice
{

using Quintar_OscMath::V4;

constexpr int32_t kLanes = 4;
constexpr int32_t kBlockSamples = 16;
constexpr int32_t kMaxBlocks = 4;
constexpr int32_t kTicks = 4 * kMaxBlocks; // control values per chunk
// The bus-fed sources (ADSR1 .. XPress, Ramp1 .. the unused 71), the LFO
// sources and the mapper sources the call reads from the bus.
constexpr int32_t kFedSources = 16;
constexpr int32_t kLfoSources = 6;
constexpr int32_t kMapSources = 2;
// Of those, the ones a selector may name (LFO 1's three, LFO 2's triangle;
// mapper 1): the only ones a call the batch loop computes takes.
constexpr int32_t kNamedLfoSources = 4;
constexpr int32_t kNamedMapSources = 1;

// The source indices four lanes read. A selector whose four lanes all name
// source 0 reads zeros without touching the table.
struct Selector
{
    alignas(16) int32_t index[kLanes];
    bool named;

    void set(int32_t lane, int32_t source)
    {
        index[lane] = source;
        named = named || source != 0;
    }
};

// The bus lanes a call reads (a silent lane for a bus the chunk lacks),
// found from the parameters' bus fields in the chunk's bus: calls with the
// same parameters in the same bus read the same lanes.
struct BusReads
{
    const float* modValues; // the bus and its lane count the lanes are in
    uint32_t laneCount;
    const float* fed[kFedSources]; // by source index 32 .. 43 and 68 .. 71
    const float* lfo[kLfoSources];
    const float* map[kMapSources];
    const float* random;
    const float* alternate;
    const float* stack;
    const float* cutoff[2][2]; // filter lanes 2 and 3: modulation 1 and 2
};

// Everything one call computes before its samples. The bus values the
// samples read are copied in, so the call does not depend on the bus after
// its set-up.
struct Call
{
    Quintar_Osc* osc;
    const Quintar_OscParams* params;
    Quintar_OscVoiceState* v;
    const AM_ProcessContext* context;
    uint32_t start;
    uint32_t blocks;
    int32_t voice;
    int32_t outputBus; // left; the right bus is the next
    int32_t os;
    float rate;
    bool init;
    bool calibrated;
    float rampFactor;
    float vib;
    float dcCoefficient;
    const Quintar_CutoffSegment* cutoffTable;
    // The call that holds this call's parameter-only settings: itself, or
    // the earlier call of the chunk that lends them (calls with one origin
    // differ in their oscillator settings only by increment and tables). A
    // call with a lender holds only the ramp targets and lag coefficients
    // of them itself; the selectors from pmSrc to cvBus and the oscillator
    // settings after the increment are read through settingsOf.
    const Call* settingsOrigin;
    // The bus lanes the call reads: its own busReads, or those of the call
    // that lent it its settings when that call found them in the same bus.
    const BusReads* buses;
    BusReads busReads;

    // From the bus: per block the last control value of each bus-fed source
    // (velocity: that of the call's first block), per control value the LFO
    // and mapper sources; per block the Seq4 .. Seq16 sources after the
    // sequencer's step. A call the batch loop computes takes only the bus
    // values a selector may name and leaves the others unspecified; its
    // LFO and mapper values are namedLfo and namedMap.
    alignas(16) float fedTarget[kMaxBlocks][kFedSources];
    union
    {
        float lfo[kTicks][kLfoSources];
        float namedLfo[kTicks][kNamedLfoSources];
    };
    union
    {
        float map[kTicks][kMapSources];
        float namedMap[kTicks][kNamedMapSources];
    };
    float seq[kMaxBlocks][4];

    // From pmSrc to cvBus the settings of the selectors: a call that
    // shares another's settings copies them as one piece.
    Selector pmSrc;
    Selector fmSrc;
    Selector pdSrc;
    Selector volSrc;
    Selector fracSrc;
    Selector lagSrc;
    Selector mult[6]; // A, B, C, D, E, F
    Selector filterIn;
    Selector filterInB;
    Selector cutoffSrc1; // 0 for lanes 2 and 3
    Selector cutoffSrc2;
    Selector resonanceSrc;
    alignas(16) float resonanceDepth[kLanes]; // ResModDepth x 0.02, 0 for lanes 2 and 3

    // The single-source selectors of the voice and the quantiser's steps.
    int32_t sampleHoldTrigger;
    int32_t sampleHoldSource;
    int32_t quantiserSource;
    float quantiser;
    int32_t inverterSource[2];
    int32_t rectifierSource[2];
    int32_t outputSource1;
    int32_t outputSource1B;
    int32_t outputSource2;
    int32_t outputSource2B;
    int32_t cvSource[2];
    bool tapMapped; // some oscillator lane reads a tap map (Map 1 or 2)
    int32_t cvBus;

    Quintar_OscCores::OscillatorSettings oscillator;
    V4 lagAttack; // the shares of lagShare, by lag channel
    V4 lagRelease;
    V4 highPass;
    V4 cutoffScale;
    alignas(16) float target[kRampCount][kLanes];
    V4 ramp[kRampCount];
    V4 rampStep[kRampCount];
    Quintar_OscSequence::Plan plan;
    V4 lastCutoff; // lane values of the last filter step
    V4 lastG;

    // The instance's white-noise word before the call's first white value
    // (the set-up moves the instance's word past the call's values).
    uint32_t noiseWord;

    // Set where the batch loop decimated the call's samples into output
    // (left, then right) in place of leaving them oversampled.
    bool decimated;
    alignas(16) float output[2][kWorkChannelSamples];
};

// Results of the set-up's library maths (lag coefficients, gain
// compensation), kept by the module between calls: the same arguments give
// the same bits, so a call that meets them again takes them from here.
struct SetUpMemo
{
    struct Entry
    {
        uint32_t key[3];
        float value;
        bool valid;
    };
    Entry lag[4];          // lag 1 attack, release, lag 2 attack, release
    Entry compensation[4]; // by filter lane

    // The selector fields as the last check left them and the usage counts
    // they give.
    struct Selectors
    {
        int32_t fields[Quintar_OscParams::kSelectorFields];
        uint8_t usage[Quintar_OscSourceList::kEntries];
        bool valid;
    } selectors;

    // The settings the parameters alone give (those a call lends the later
    // calls of its chunk) as the last call that worked them out left them,
    // and the parameter block and sample rate they came from: a chunk whose
    // block and rate are the same bytes takes them from here. With
    // busesValid, call.busReads holds the bus lanes the block's bus fields
    // give in the bus busReads names.
    struct Settings
    {
        alignas(16) unsigned char params[sizeof(Quintar_OscParams)];
        float rate;
        bool valid;
        bool busesValid;
        Call call;
    } settings;
};

// The set-up of a call from the process function's arguments: checks the
// selectors (storing back 0 for a source the voice does not have),
// initialises a voice whose reset was requested, reads the bus, takes the
// call's noise words, plays the sequencer's blocks and works out the lanes'
// settings and ramps. False, with nothing done, for arguments no call can
// run with. A `shared` call set up earlier in the same chunk from the same
// parameters and process function lends the settings that depend on the
// parameters alone (selectors, ranges, windows, shapes, targets that no key
// or bus moves, lag coefficients); they are the ones this call would work
// out. The call copies the targets and lag coefficients and refers to the
// rest in the lender (settingsOf), which must outlive it. A `batched` call
// is one the batch loop computes, which reads fewer of the bus values.
bool setUpCall(Call& call, uint32_t start, uint32_t blocks, AM_RunRecord* record,
               AM_ProcessContext* context, bool calibrated, const Call* shared = nullptr,
               bool batched = false);

// f(std::integral_constant<uint32_t, blocks>{}) for a call's 1 .. 4 blocks
// (past 4 as 4): copies whose size is fixed at compile time stay a few
// moves.
template <typename F>
void withBlockCount(uint32_t blocks, F&& f)
{
    switch (blocks)
    {
        case 1:
            f(std::integral_constant<uint32_t, 1>{});
            break;
        case 2:
            f(std::integral_constant<uint32_t, 2>{});
            break;
        case 3:
            f(std::integral_constant<uint32_t, 3>{});
            break;
        default:
            f(std::integral_constant<uint32_t, 4>{});
            break;
    }
}

// The call whose selectors (pmSrc .. cvBus) and oscillator settings (but
// the increment and tables) hold for this call: its lender, or itself.
inline const Call& settingsOf(const Call& call)
{
    return call.settingsOrigin ? *call.settingsOrigin : call;
}

// Copies the settings a lender holds for the call into the call, for the
// voice's own loop, which reads them from the call itself.
void takeLentSettings(Call& call);

// Whether a call set up before may lend its settings to a call with these
// parameters and this process function (see setUpCall).
bool canShareSetUp(const Call& earlier, const AM_RunRecord& record, bool calibrated);

// The next white-noise word.
inline uint32_t nextNoiseWord(uint32_t word)
{
    return word * 1645983751u - 483207709u;
}

// The white value of a noise word, in -1 .. 1.
inline float whiteOf(uint32_t word)
{
    return std::bit_cast<float>((word & 0x7FFFFFu) | 0x40000000u) - 3.0f;
}

// The white noise of the call from its word, the pink noise from the voice's
// rows, into the voice state (whiteNoise, pinkNoise).
void makeNoise(Call& call);

// The reference sample loop: one voice, its four lanes at once; leaves the
// lanes' states in the voice state and the last filter values in the call.
template <bool Calibrated>
void renderSamples(Call& call);

// After the samples: the ramps' end values, the phases reduced, the catch
// phases handed to the module, a lane that went out of range reset, and the
// filter trace of lane 0.
void finishCall(Call& call);

// Decimates into the two output buses and ramps the CV outputs to their new
// values, the last control value of the piece exactly on them.
void writeOutputs(Call& call);

// The editor's display when this is the shown voice; clears the voice's
// reset request.
void endCall(Call& call);

// The cosine table of each process function (2052 entries).
const float* cosineTable(bool calibrated);

// The first of count marks no voice state has had (the batch loop marks the
// states whose carried state its rows hold).
uint64_t takeBatchStamps(int32_t count);

// Whether a selector of the voice may name the source (the others read 0
// and are stored back as 0).
bool selectable(int32_t source);
// Whether selector field pos (0 .. 81, from PhaseModSrc[0]) holds a bus
// index rather than a source: the cutoff and resonance modulation of filter
// lanes 2 and 3.
bool holdsBusIndex(int32_t pos);

} // namespace Quintar_OscVoice
