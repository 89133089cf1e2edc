// The parameter descriptor: names, unit, kind of value, range, default,
// behaviour flags and, once the parameter manager has collected it, its place
// in the instance's parameter table.
//
// Thread: descriptors are built by load-time initialisers and at set-up;
// afterwards they are read from any thread.
#pragma once

#include "AudioModulesFrame/framework/AM_ParamFlags.h"

#include <cstdint>

// Type codes: the low byte is the kind of value; for data blocks the second
// byte says what the block holds.
namespace AM_ParamType
{
constexpr uint32_t kInteger = 0; // also enumerations and switches
constexpr uint32_t kFloat = 1;
constexpr uint32_t kMeta = 2;
constexpr uint32_t kMeter = 3;
constexpr uint32_t kDataBlock = 4; // maximum = block size in bytes
constexpr uint32_t kReference = 5; // the value is a parameter ID
constexpr uint32_t kNumberBlock = 0x104;
constexpr uint32_t kGridBlock = 0x504;
constexpr uint32_t kTextBlock = 0x604;
// A menu parameter: the editor keeps the menu its labels show.
constexpr uint32_t kMenuBlock = 0x804;
// A row of step values (f32, -1 .. 1) that a step editor draws.
constexpr uint32_t kStepBlock = 0x904;
} // namespace AM_ParamType

struct ParamInfo
{
    static constexpr int kShortNameBytes = 32;
    static constexpr int kLongNameBytes = 68;
    static constexpr int kUnitBytes = 32;
    static constexpr int kShortNameMax = 7;
    static constexpr int kLongNameMax = 59;
    static constexpr int kUnitMax = 15;
    // The last bytes of the long-name field hold a paired parameter name.
    static constexpr int kPairedNameOffset = 60;

    // An empty integer descriptor with the constructor's defaults.
    ParamInfo();
    // Over-long names and units are logged and cut (see setNames); the
    // record is always complete and every text field terminated.
    ParamInfo(const char* shortName, const char* longName, uint32_t type, float minValue,
              float maxValue, float defaultValue, const char* unitText);

    // Logs "Error! short name is too long!" above 7 characters and "Error!
    // long name is too long!" above 59, then keeps at most 8 and 60. The
    // fields are cleared first, so both stay terminated.
    void setNames(const char* shortName, const char* longName);
    // Logs "Error! inUnitText is too long!" above 15 characters, keeps at
    // most 16; the field is cleared first.
    void setUnitText(const char* unitText);
    // Asserts "ModSources must be integers!" for a modulation-source
    // selector (AM_ParamFlag::kModSource) whose type is not an integer.
    void checkModSource() const;
    // Clears the fields that the parameter manager links.
    void clearLinks();

    // Setters for building a table row in one expression; each returns the
    // row. withFlags also runs checkModSource on the row's type.
    ParamInfo& id(uint32_t number)
    {
        ParamID = number;
        return *this;
    }
    ParamInfo& withFlags(uint32_t flagBits)
    {
        flags = flagBits;
        checkModSource();
        return *this;
    }
    ParamInfo& withDisplayFlags(uint32_t displayBits)
    {
        displayFlags = displayBits;
        return *this;
    }
    ParamInfo& withRevision(uint32_t number)
    {
        revision = number;
        return *this;
    }

    bool isDataBlock() const { return (type & 0xFF) == AM_ParamType::kDataBlock; }
    // Drops the state writer's AM_ParamFlag::kChunkPending mark. The flags
    // are written only when they carry it (data blocks the writer flagged),
    // so that the audio thread, which reads the flags of the other rows
    // while a state is saved or loaded, never meets a write.
    void clearChunkPending()
    {
        if (flags & AM_ParamFlag::kChunkPending)
            flags &= ~AM_ParamFlag::kChunkPending;
    }
    // Whether the mask of allowed values (the sources of a selector) lets
    // the value through: any value while no mask is in use, else only 0 to
    // 127 with their bit set.
    bool allowsValue(int32_t value) const
    {
        if (!maskInUse)
            return true;
        return value >= 0 && value < kMaskedValues &&
               (sourceMask[value / 32] & (1u << (value % 32))) != 0;
    }
    static constexpr int32_t kMaskedValues = 128;
    uint32_t dataBlockContent() const { return (type >> 8) & 0xFF; }

    uint32_t ParamID;
    char shortName[kShortNameBytes];
    char longName[kLongNameBytes];
    char unitText[kUnitBytes];
    uint32_t type;
    float minValue;
    float maxValue;
    float defaultValue;
    float skew; // 0.5 is linear; negative shapes both halves from the centre
    uint32_t flags;
    int32_t moduleIndex;
    int32_t localIndex;
    uint32_t spare;
    uint32_t revision;
    uint32_t displayFlags;
    uint32_t sourceMask[4];
    uint8_t maskInUse;
    uint8_t linkByte;
    uint32_t linkWord;
    void* firstLink;
    void* secondLink;
};

// A row of a module's parameter table: no unit; ParamID, flags, display
// flags and revision 0 until the setters above change them.
inline ParamInfo AM_paramRow(const char* shortName, const char* longName, uint32_t type,
                             float minValue, float maxValue, float defaultValue)
{
    return ParamInfo(shortName, longName, type, minValue, maxValue, defaultValue, "");
}
