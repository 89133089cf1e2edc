// The compact program snapshot: value and block records of the parameters
// of the modules in use, written into the codec's state buffer and applied
// back without ramps.
#include "presets/AM_PresetParser.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cstring>

namespace
{

// A snapshot holds neither never-stored nor instance parameters.
constexpr uint32_t kSkipFlags = AM_ParamFlag::kNeverStored | AM_ParamFlag::kInstanceSpecific;
// A record starts with two 16-bit fields, the count of data bytes and then the parameter id.
constexpr size_t kRecordHeader = 4;
// Four zero bytes: a record whose byte count is 0, which is what stops the loop in apply().
constexpr size_t kEndRecord = 4;
constexpr size_t kTrailingBytes = 16;
// Sent as the value of the kStateRead message that closes apply(); the opening message carries 0.
constexpr int32_t kSnapshotRevision = 12185;
constexpr float kSnapshotRate = 44100.0f;

// Rounds up to a multiple of 4, so records stay 4-byte aligned within the snapshot: 5 becomes 8, 8
// stays 8. The record header keeps the unrounded count.
size_t padded(size_t bytes)
{
    return (bytes + 3) & ~size_t{3};
}

// Kinds whose record is a single 4-byte float. Data blocks are copied as bytes instead, even when
// a block is 4 bytes long.
bool isValueKind(uint32_t kind)
{
    return kind == AM_ParamType::kInteger || kind == AM_ParamType::kFloat ||
           kind == AM_ParamType::kMeta || kind == AM_ParamType::kReference;
}

// Walks the parameters a snapshot holds: of modules in use, not meters, not
// hidden, unstored or instance-specific. visit(id, info) for each.
template <typename Visit>
void forEachStored(AM_ParaMan& manager, Visit&& visit)
{
    ParamInfo* table = manager.getParamsInfo();
    int32_t module = -2;
    bool inUse = true;
    for (int32_t id = 0; table && id < manager.getNumParams(); ++id)
    {
        const ParamInfo& info = table[id];
        // The low byte of type is the kind; the bits above it are masked off before comparing.
        const uint32_t kind = info.type & 0xFF;
        if (kind == AM_ParamType::kMeter || (info.flags & kSkipFlags))
            continue;
        // Whether a module is in use is looked up again only when moduleIndex changes from the
        // last parameter that passed the filter, so a run of parameters of one module costs one
        // lookup.
        if (info.moduleIndex != module)
        {
            module = info.moduleIndex;
            AM_AudioObject* object = manager.getModule(module);
            // The manager's own module counts as in use even when it is not running; another
            // module must exist and be running.
            inUse = module == manager.getModuleIndex() || (object && object->isRunning());
        }
        if (inUse)
            visit(id, info);
    }
}

// The data bytes of a record for the parameter; 0 when it gets none.
size_t recordData(const ParamInfo& info)
{
    const uint32_t kind = info.type & 0xFF;
    if (isValueKind(kind))
        return 4;
    // The limit is applied before the cast, so a huge float is never converted out of range. A
    // block of 65536 bytes or more gives 65536, one above what the 16-bit count holds, and
    // create() leaves it out; 65535 still fits.
    if (kind == AM_ParamType::kDataBlock && info.maxValue > 0)
        return info.maxValue >= 65536.0f ? size_t{65536} : static_cast<size_t>(info.maxValue);
    return 0;
}

} // namespace

namespace AM_BinaryState
{

// Works in two passes over the same parameters: the first adds up the record sizes, the second
// writes them. Both rely on forEachStored() and recordData(), so no module may start running
// between them, or the second pass would write more than was reserved. The result points into the
// codec's buffer; it is null, with *size 0, when the buffer cannot be had.
void* create(AM_PresetStateCodec& codec, AM_ParaMan& manager, int32_t* size)
{
    if (size)
        *size = 0;
    // Sized from the records themselves, so nothing is ever cut off.
    size_t needed = kRecordHeader + 4 + kEndRecord + kTrailingBytes;
    // With no parameter stored, needed stays at 28: the version record of 8 bytes, the end record
    // of 4 and 16 trailing bytes. A 6-byte block adds 4 + 8.
    forEachStored(manager,
                  [&](int32_t, const ParamInfo& info)
                  {
                      const size_t data = recordData(info);
                      if (data > 0 && data <= 0xFFFF)
                          needed += kRecordHeader + padded(data);
                  });
    // The program list copies the size and one word more (the end record
    // as its callers count it): that word stays inside the buffer.
    auto* out = reinterpret_cast<uint8_t*>(codec.reserveStateBuffer(needed + kEndRecord));
    if (!out)
    {
        AM_STD::log("ALERT! no room for a program snapshot of %d bytes",
                    static_cast<int32_t>(needed));
        return nullptr;
    }
    size_t at = 0;
    auto put16 = [&](uint16_t v)
    {
        std::memcpy(out + at, &v, 2);
        at += 2;
    };
    const AM_ProcessContext* context =
        manager.getManager() ? manager.getManager()->getProcessContext() : nullptr;
    const uint32_t version = context ? context->patchVersion : 0;
    // The version record comes first and has the same shape as a parameter record: 4 data bytes
    // under the id kVersionRecord. Without a process context the version is 0.
    put16(4);
    put16(kVersionRecord);
    std::memcpy(out + at, &version, 4);
    at += 4;
    const float* values = manager.getState() ? manager.getState()->values : nullptr;
    forEachStored(manager,
                  [&](int32_t id, const ParamInfo& info)
                  {
                      const size_t data = recordData(info);
                      if (data == 0)
                          return;
                      if (data > 0xFFFF)
                      {
                          AM_STD::log(
                              "ALERT! block %s of %d bytes left out of the program snapshot",
                              info.longName, static_cast<int32_t>(data));
                          return;
                      }
                      // The id field has 16 bits, and ids above 0xFFF0 get no record. The sizing
                      // pass still counts them, which only makes the buffer larger.
                      if (id > 0xFFF0)
                          return;
                      const size_t start = at;
                      put16(static_cast<uint16_t>(data));
                      put16(static_cast<uint16_t>(id));
                      if (data == 4 && isValueKind(info.type & 0xFF))
                      {
                          // Integers are taken straight from the state's value array when there is
                          // one; the other value kinds, and integers without a state, go through
                          // getParameterValue().
                          const float value = (info.type & 0xFF) == AM_ParamType::kInteger && values
                                                  ? values[id]
                                                  : manager.getParameterValue(id, false);
                          std::memcpy(out + at, &value, 4);
                      }
                      else
                      {
                          // A block without memory is written as zeros, so its record keeps the
                          // length that apply() compares with the table.
                          const void* block = manager.getValuePointer(id);
                          if (block)
                              std::memcpy(out + at, block, data);
                          else
                              std::memset(out + at, 0, data);
                      }
                      // The copies above do not move the position; counting from start also steps
                      // over the padding. A 6-byte block moves it by 12.
                      at = start + kRecordHeader + padded(data);
                  });
    std::memset(out + at, 0, kEndRecord);
    // The 20 is the end record plus the trailing bytes, kEndRecord + kTrailingBytes.
    if (size)
        *size = static_cast<int32_t>(at + 20);
    return out;
}

// Takes no length: the zero count of the end record is what ends the walk, so the snapshot must be
// complete, as create() writes it. A null snapshot does nothing, not even the messages.
void apply(AM_ParaMan& manager, const void* snapshot)
{
    if (!snapshot)
        return;
    manager.sendMessage(0, AM_Msg::kStateRead, 0, nullptr);
    // Called before the values are set and again after the loop, so the hold is in force for the
    // new values.
    manager.holdRampsUntilNextBlock();
    const auto* in = static_cast<const uint8_t*>(snapshot);
    const ParamInfo* table = manager.getParamsInfo();
    size_t at = 0;
    for (;;)
    {
        uint16_t bytes = 0;
        uint16_t id = 0;
        std::memcpy(&bytes, in + at, 2);
        std::memcpy(&id, in + at + 2, 2);
        if (bytes == 0)
            break;
        const uint8_t* data = in + at + kRecordHeader;
        // The position moves on before the record is judged, so every continue below goes to the
        // next record.
        at += kRecordHeader + padded(bytes);
        // Tested ahead of the reserved range and the table lookup, because this id does not stand
        // for a parameter.
        if (id == kVersionRecord)
        {
            uint32_t version = 0;
            std::memcpy(&version, data, 4);
            if (manager.getManager())
                if (AM_ProcessContext* context = manager.getManager()->getProcessContext())
                    context->patchVersion = version;
            continue;
        }
        if ((id >= kFirstReserved && id <= kLastReserved) || !table || id >= manager.getNumParams())
            continue;
        const ParamInfo& info = table[id];
        // Locked parameters keep their present value, though create() does store them.
        if (info.flags & AM_ParamFlag::kLocked)
            continue;
        const uint32_t kind = info.type & 0xFF;
        if (isValueKind(kind) && bytes == 4)
        {
            float value = 0.0f;
            std::memcpy(&value, data, 4);
            manager.setParameterValue(id, value, kSnapshotRate, true);
        }
        else if (kind == AM_ParamType::kDataBlock)
        {
            // A block is taken over only when its size equals what the parameter table gives now;
            // otherwise it is logged and the present content stays.
            if (recordData(info) != bytes)
            {
                AM_STD::log("ALERT! snapshot block for %s has %d bytes, not %d", info.longName,
                            static_cast<int32_t>(bytes), static_cast<int32_t>(recordData(info)));
                continue;
            }
            manager.setParameterValueComplex(id, data, bytes);
        }
    }
    manager.holdRampsUntilNextBlock();
    manager.sendMessage(0, AM_Msg::kStateRead, kSnapshotRevision, nullptr);
}

} // namespace AM_BinaryState
