// The grid structure's bounded reader and the operations on its cells that
// the cell grid's input and drawing share.
#include "AM_View/Controls/AM_View_GridStructure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AM_GridModel
{

ReadResult read(const void* bytes, size_t size, AM_GridStructure& out)
{
    // The magic and both counts are copied below without further tests, so the 12 header bytes
    // must be there. A header alone is enough: its cells all read as empty.
    if (!bytes || size < AM_GridStructure::kHeaderBytes)
        return ReadResult::kTooShort;
    uint32_t magic = 0;
    int32_t counts[2] = {};
    // Copied rather than read through a cast pointer, because the bytes need not be aligned for
    // 32-bit access.
    std::memcpy(&magic, bytes, sizeof magic);
    std::memcpy(counts, static_cast<const uint8_t*>(bytes) + 4, sizeof counts);
    if (magic != AM_GridStructure::kMagic)
        return ReadResult::kNoMagic;
    if (counts[0] < 1 || counts[0] > AM_GridStructure::kMaxColumns || counts[1] < 1 ||
        counts[1] > AM_GridStructure::kMaxRows)
        return ReadResult::kBadCounts;
    // Zeroing first makes the cells that a short record lacks into empty slots, as a first name
    // byte of 0 means no name. A record of 60 bytes fills the header and the 4 cells of row 0 (12
    // + 4 * 12); bytes past 780 are ignored.
    AM_GridStructure taken;
    std::memset(&taken, 0, sizeof taken);
    std::memcpy(&taken, bytes, std::min(size, sizeof taken));
    std::memcpy(&out, &taken, sizeof taken);
    return ReadResult::kOk;
}

std::string name(const AM_GridCell& cell)
{
    if (!hasName(cell))
        return {};
    // strnlen stops at 8, so a name that fills the field without a NUL gives 8 characters and does
    // not run on into the flags.
    return std::string(cell.name, strnlen(cell.name, AM_GridCell::kNameBytes));
}

bool hasName(const AM_GridCell& cell)
{
    // The cast makes bytes from 0x80 up negative on platforms where plain char is unsigned too, so
    // they count as empty everywhere.
    return static_cast<signed char>(cell.name[0]) >= 1;
}

bool isOn(const AM_GridStructure& grid, int32_t column, int32_t row)
{
    // First the limits of the array, which must hold before at() is used, then below the counts in
    // use: a module outside those keeps its data but is not on.
    if (column < 0 || column >= AM_GridStructure::kMaxColumns || row < 0 ||
        row >= AM_GridStructure::kMaxRows)
        return false;
    const AM_GridCell& cell = grid.at(column, row);
    return hasName(cell) && (cell.flags & AM_GridFlag::kActive) != 0 && column < grid.columns &&
           row < grid.rows;
}

int32_t sourceRow(const AM_GridStructure& grid, int32_t c, int32_t k, int32_t r)
{
    if (c < 0 || c >= AM_GridStructure::kMaxColumns)
        return -1;
    // For a module in column 1, row 3, a source in column 0 is sought from row 3 upwards, one in
    // column 1 or 2 from row 2. A module thus cannot be its own source. For row 0 with c not below
    // k the start is -1 and the loop does not run.
    for (int32_t row = std::min(c < k ? r : r - 1, AM_GridStructure::kMaxRows - 1); row >= 0; --row)
    {
        const AM_GridCell& cell = grid.at(c, row);
        if (hasName(cell) && (cell.flags & AM_GridFlag::kActive) != 0)
            return row;
    }
    return -1;
}

// Tests one bit for each column and lists them in rising order: 0x500 holds 0x100 and 0x400 and
// gives columns 0 and 2. No bit gives an empty list.
std::vector<int32_t> inputColumns(uint32_t flags)
{
    std::vector<int32_t> list;
    for (int32_t c = 0; c < AM_GridStructure::kMaxColumns; ++c)
        if ((flags & (AM_GridFlag::kInputColumn << c)) != 0)
            list.push_back(c);
    return list;
}

// The same with the bits from 0x4000 up: 0x18000 gives columns 1 and 2.
std::vector<int32_t> sideChainColumns(uint32_t flags)
{
    std::vector<int32_t> list;
    for (int32_t c = 0; c < AM_GridStructure::kMaxColumns; ++c)
        if ((flags & (AM_GridFlag::kSideChainColumn << c)) != 0)
            list.push_back(c);
    return list;
}

namespace
{

bool inside(int32_t column, int32_t row)
{
    return column >= 0 && column < AM_GridStructure::kMaxColumns && row >= 0 &&
           row < AM_GridStructure::kMaxRows;
}

void followSame(AM_GridCell& cell, int32_t column)
{
    if ((cell.flags & AM_GridFlag::kSame) == 0)
        return;
    // Replaces whatever input columns were set by the one given, leaving the side-chain bits
    // alone: 0x300 with column 2 becomes 0x400.
    cell.flags = (cell.flags & ~AM_GridFlag::kInputMask) | (AM_GridFlag::kInputColumn << column);
}

} // namespace

void move(AM_GridStructure& grid, int32_t fromColumn, int32_t fromRow, int32_t toColumn,
          int32_t toRow)
{
    if (!inside(fromColumn, fromRow) || !inside(toColumn, toRow))
        return;
    if (grid.columns == 1)
    {
        // A copy is needed, since the first step of the loop overwrites this cell. From row 1 to
        // row 3, row 1 takes row 2, row 2 takes row 3, and the copy goes to row 3. With equal rows
        // the loop does not run and the cell is put back.
        const AM_GridCell moved = grid.at(fromColumn, fromRow);
        const int32_t step = toRow > fromRow ? 1 : -1;
        for (int32_t row = fromRow; row != toRow; row += step)
            grid.at(fromColumn, row) = grid.at(fromColumn, row + step);
        grid.at(fromColumn, toRow) = moved;
        followSame(grid.at(fromColumn, toRow), fromColumn);
        return;
    }
    std::swap(grid.at(fromColumn, fromRow), grid.at(toColumn, toRow));
    followSame(grid.at(toColumn, toRow), toColumn);
}

void cellAt(const AM_GridStructure& grid, float x, float y, float width, float height,
            int32_t& column, int32_t& row)
{
    // Counts of a grid that was never read may be 0; clamped to at least 1 they keep columns - 1
    // and rows - 1 from going negative.
    const int32_t columns = std::clamp(grid.columns, 1, AM_GridStructure::kMaxColumns);
    const int32_t rows = std::clamp(grid.rows, 1, AM_GridStructure::kMaxRows);
    // At width 400 with 4 columns, x = 250 gives 2.5 and so column 2. A size of zero gives cell 0
    // instead of a division by zero.
    const float fc = width > 0.0f ? std::trunc(x * static_cast<float>(columns) / width) : 0.0f;
    const float fr = height > 0.0f ? std::trunc(y * static_cast<float>(rows) / height) : 0.0f;
    // Clamped while still a float, because converting a float outside the integer's range is
    // undefined. The right edge, x = 400 above, gives 4 and becomes column 3.
    column = static_cast<int32_t>(std::clamp(fc, 0.0f, static_cast<float>(columns - 1)));
    row = static_cast<int32_t>(std::clamp(fr, 0.0f, static_cast<float>(rows - 1)));
}

} // namespace AM_GridModel
