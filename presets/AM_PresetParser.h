// The loading side of the state: the parser that sets the patch from a state
// text or text preset (metadata, every named parameter, data blocks from the
// binary section, defaults, locks, source translation, developer lines), and
// the compact program snapshots, behind the state codec's loader seam.
//
// Thread: the thread that loads (never audio), one load at a time per
// parameter manager except for loads nested on the same thread (a listener
// or script that loads again), which get their own decode buffer.
#pragma once

#include "presets/AM_PresetStateCodec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class AM_ParaMan;

class AM_PresetLoader final : public AM_PresetStateLoader
{
public:
    static constexpr int32_t kMaxNesting = 8;
    // The most modulation source names a "#nm" or "#nv" line may declare.
    static constexpr int32_t kMaxSourceTable = 1024;
    static constexpr int32_t kUnknownRevision = 12185;

    AM_PresetLoader();
    ~AM_PresetLoader() override;

    // Reads text (zero-terminated at length) into manager in mode 0, 1 or
    // 2. A load nested 8 deep is refused ("stateInfoLevel exceeds limit")
    // and changes nothing.
    void setStateInfo(AM_PresetStateCodec& codec, AM_ParaMan& manager, const char* text,
                      int32_t length, int32_t mode) override;
    // The compact snapshot of the current values in the codec's state
    // buffer, sized for all its records first; *size is the end record's
    // offset + 20.
    void* createBinaryState(AM_PresetStateCodec& codec, AM_ParaMan& manager,
                            int32_t* size) override;
    // Applies a snapshot made by createBinaryState for the same table.
    void applyBinaryState(AM_PresetStateCodec& codec, AM_ParaMan& manager,
                          const void* snapshot) override;

    // The decode buffer of a nesting level (0..7): the records of the load
    // at that level live there.
    std::vector<uint8_t>& decodeBuffer(int32_t level) { return decodeBuffers[level]; }

private:
    std::vector<uint8_t> decodeBuffers[kMaxNesting];
};

namespace AM_BinaryState
{
// Record numbers of the snapshot.
constexpr uint16_t kVersionRecord = 0xFFFF;
constexpr uint16_t kFirstReserved = 0xFFF1;
constexpr uint16_t kLastReserved = 0xFFFE;

// The snapshot of manager written into codec's state buffer; null with
// *size 0 when the buffer cannot be had.
void* create(AM_PresetStateCodec& codec, AM_ParaMan& manager, int32_t* size);
void apply(AM_ParaMan& manager, const void* snapshot);
} // namespace AM_BinaryState
