// The process context as the object framework reads it: the record through
// which the audio manager hands each chunk to the patch. The audio manager
// owns one per instance at the start of its engine block and fills these
// fields; it adds the transport, host buffer and table fields of its own.
#pragma once

#include <cstdint>

class AM_AudioObject;

// One slot of the modulation matrix, 64 bytes. The first five words are the
// slot's parameters; the routing update fills the target fields; the
// circuits' process functions keep the applied value to take it back.
struct AM_MatrixSlot
{
    int32_t source;    // modulation source index, 0 = none
    int32_t target;    // target parameter ID, -1 = none
    float depth;       // percent, -100 to 100
    int32_t viaSource; // 0 = none
    float viaDepth;    // percent, -100 to 100
    float depthScale;  // (maximum - minimum) x 0.01 of the target
    float minValue;
    float maxValue;
    float* targetValue; // the target's storage
    float savedBase;
    float appliedValue;
    uint8_t applied;
    uint8_t padding[11];
};
static_assert(sizeof(AM_MatrixSlot) == 64, "matrix slots are 64 bytes");

// Values of the modulation sources come in buffers of this many values per
// chunk, one per 4 samples of a 64-sample chunk.
constexpr int kModValuesPerChunk = 16;

struct AM_ProcessContext
{
    float sampleRate = 44100.0f;
    double sampleRateDouble = 44100.0;
    // 16-sample blocks rendered since the start.
    int64_t runningBlockCounter = 0;

    // Channel c of the work buffer holds floats 64c to 64c + 63; the second
    // work buffer has room for 64 floats per channel of a module's dry copy.
    float* workBuffer = nullptr;
    float* secondWorkBuffer = nullptr;

    // Module pointers by module index.
    AM_AudioObject** moduleTable = nullptr;
    uint32_t moduleCount = 0;

    // The modulation indices that the current patch uses, as floats whose
    // low 23 mantissa bits flag the sources (index g <= 23: bit g - 1 of the
    // first word, else bit g - 24 of the second).
    float modUsage[2] = {1.0f, 1.0f};

    // Per modulation source index: kModValuesPerChunk values written by the
    // module that publishes it (modValues) and the value at the end of the
    // last chunk (modCurrentValues). A source that wrote nothing holds -5.0.
    uint32_t modSourceCount = 0;
    float* modValues = nullptr;
    float* modCurrentValues = nullptr;

    // 0 off, 1 light, 2 smooth: how the circuits ramp the MIDI controllers.
    uint32_t midiControlSmoothing = 2;

    // The modulation matrix and the lists that the routing update builds per
    // circuit index: the slots a circuit applies before its modules run and
    // the slots it takes back afterwards (list of circuit c, entry k at
    // c x matrixSlotCount + k).
    uint32_t matrixSlotCount = 0;
    uint32_t circuitCount = 0;
    AM_MatrixSlot* matrixSlots = nullptr;
    uint32_t* applyCounts = nullptr;
    uint32_t* applyLists = nullptr;
    uint32_t* restoreCounts = nullptr;
    uint32_t* restoreLists = nullptr;
};
