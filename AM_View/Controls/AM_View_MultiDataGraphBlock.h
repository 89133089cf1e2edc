// The render data block of the multi data graph (little-endian): a header
// with the series records' place, embedded axis ranges and a change
// counter, and series records that point at (x, y) float pairs. The block
// comes from a module's parameter, so every offset, stride and count is
// checked against the block's size before anything is read through it.
//
// Thread: any; the reader keeps only the pointer and size it was given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace AM_MultiGraphBlock
{
constexpr size_t kCountOffset = 8;
constexpr size_t kFirstOffset = 16;
constexpr size_t kStrideOffset = 24;
constexpr size_t kRangesOffset = 32;
constexpr size_t kXLogOffset = 48;
constexpr size_t kYLogOffset = 52;
constexpr size_t kValidOffset = 56;
constexpr size_t kCounterPresentOffset = 60;
constexpr size_t kCounterOffset = 64;
constexpr size_t kHeaderBytes = 68;
// Series record fields, from the record's start.
constexpr size_t kPointsOffset = 8;
constexpr size_t kPointCountOffset = 20;
constexpr size_t kEnabledOffset = 24;
constexpr size_t kColourOffset = 28;
constexpr size_t kStyleOffset = 32;
constexpr size_t kRecordBytes = 36;
constexpr size_t kPointBytes = 8;
// The render configuration block (port "RenderConfig").
constexpr size_t kConfigBytes = 24;
// Colour indices above this draw nothing; styles 0..4.
constexpr uint32_t kLastColour = 10;
constexpr uint32_t kStyles = 5;
} // namespace AM_MultiGraphBlock

// Axis ranges and scales of the plot.
struct AM_MultiGraphAxes
{
    float yMin = 0.0f;
    float yMax = 1.0f;
    float xMin = 0.0f;
    float xMax = 1.0f;
    bool xLog = false;
    bool yLog = false;

    // The 24-byte configuration block; false (nothing changed) when smaller.
    bool readConfig(const uint8_t* bytes, size_t size);
    bool operator==(const AM_MultiGraphAxes&) const = default;
};

// One series as found in the block; points is null when the record's point
// range does not lie inside the block.
struct AM_MultiGraphSeries
{
    const uint8_t* points = nullptr;
    uint32_t pointCount = 0;
    bool enabled = false;
    uint32_t colour = 0;
    uint32_t style = 0;

    // Point i's coordinates (i below pointCount; unaligned reads).
    void point(uint32_t i, float& x, float& y) const;
};

class AM_MultiGraphReader
{
public:
    // A block shorter than the header has no series and no configuration.
    AM_MultiGraphReader(const uint8_t* block, size_t size);

    bool hasHeader() const { return headerOk; }
    // The records that lie wholly inside the block (the count as the block
    // gives it, less the records past its end).
    uint32_t seriesCount() const { return usableRecords; }
    // The block's own record count.
    uint32_t declaredCount() const { return declaredRecords; }
    // Record i (below seriesCount()); its points stay null when their range
    // leaves the block.
    AM_MultiGraphSeries series(uint32_t i) const;
    // The embedded configuration; false when its valid byte is clear.
    bool embeddedAxes(AM_MultiGraphAxes& axes) const;
    bool counterPresent() const;
    uint32_t counter() const;

private:
    template <typename T>
    T read(size_t offset) const;

    const uint8_t* data = nullptr;
    size_t bytes = 0;
    bool headerOk = false;
    uint32_t declaredRecords = 0;
    uint32_t usableRecords = 0;
    uint64_t first = 0;
    uint64_t stride = 0;
};
