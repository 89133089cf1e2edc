// Bounds-checked reading of the multi data graph's render data block.
#include "AM_View/Controls/AM_View_MultiDataGraphBlock.h"

#include <cstring>

using namespace AM_MultiGraphBlock;

namespace
{

// Copies the value out with memcpy because a field may lie at any address in the block, where a
// direct T load could be misaligned. It checks no range; the callers do that first.
template <typename T>
T readAt(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

bool AM_MultiGraphAxes::readConfig(const uint8_t* b, size_t size)
{
    if (!b || size < kConfigBytes)
        return false;
    yMin = readAt<float>(b);
    yMax = readAt<float>(b + 4);
    xMin = readAt<float>(b + 8);
    xMax = readAt<float>(b + 12);
    xLog = readAt<uint32_t>(b + 16) != 0;
    yLog = readAt<uint32_t>(b + 20) != 0;
    return true;
}

void AM_MultiGraphSeries::point(uint32_t i, float& x, float& y) const
{
    // The index is widened to size_t before the multiplication, so the byte offset is not computed
    // in 32 bits.
    const uint8_t* at = points + static_cast<size_t>(i) * kPointBytes;
    x = readAt<float>(at);
    y = readAt<float>(at + 4);
}

AM_MultiGraphReader::AM_MultiGraphReader(const uint8_t* block, size_t size)
    : data(block), bytes(block ? size : 0)
{
    headerOk = data && bytes >= kHeaderBytes;
    if (!headerOk)
        return;
    declaredRecords = read<uint32_t>(kCountOffset);
    first = read<uint64_t>(kFirstOffset);
    stride = read<uint64_t>(kStrideOffset);
    // Records shorter than their fields would overlap, and a stride of 0
    // would repeat one record for as many as the count claims.
    if (stride < kRecordBytes || first > bytes || bytes - first < kRecordBytes)
        return;
    // The last record needs only its own fields, not a full stride. With 200 bytes, first 68 and
    // stride 40, (200 - 68 - 36) / 40 + 1 gives 3 records, the last ending at 184. The test above
    // keeps the subtraction from wrapping.
    const uint64_t fitting = (bytes - first - kRecordBytes) / stride + 1;
    usableRecords =
        static_cast<uint32_t>(fitting < declaredRecords ? fitting : uint64_t{declaredRecords});
}

template <typename T>
T AM_MultiGraphReader::read(size_t offset) const
{
    return readAt<T>(data + offset);
}

AM_MultiGraphSeries AM_MultiGraphReader::series(uint32_t i) const
{
    AM_MultiGraphSeries s;
    if (i >= usableRecords)
        return s;
    const size_t record = static_cast<size_t>(first + stride * i);
    const auto pointsAt = read<uint64_t>(record + kPointsOffset);
    s.pointCount = read<uint32_t>(record + kPointCountOffset);
    s.enabled = read<uint8_t>(record + kEnabledOffset) != 0;
    s.colour = read<uint32_t>(record + kColourOffset);
    s.style = read<uint32_t>(record + kStyleOffset);
    // The points offset counts from the record's start, not the block's. Comparing by subtraction
    // keeps a huge offset from wrapping round into range, and the 64-bit product holds any 32-bit
    // count times 8.
    const uint64_t room = bytes - record;
    const uint64_t needed = static_cast<uint64_t>(s.pointCount) * kPointBytes;
    if (pointsAt <= room && needed <= room - pointsAt)
        s.points = data + record + static_cast<size_t>(pointsAt);
    else
        s.pointCount = 0;
    return s;
}

bool AM_MultiGraphReader::embeddedAxes(AM_MultiGraphAxes& axes) const
{
    if (!headerOk || read<uint8_t>(kValidOffset) == 0)
        return false;
    // The header check already covers these 24 bytes, which end at offset 56 of 68.
    return axes.readConfig(data + kRangesOffset, kConfigBytes);
}

bool AM_MultiGraphReader::counterPresent() const
{
    return headerOk && read<uint8_t>(kCounterPresentOffset) != 0;
}

uint32_t AM_MultiGraphReader::counter() const
{
    return headerOk ? read<uint32_t>(kCounterOffset) : 0;
}
