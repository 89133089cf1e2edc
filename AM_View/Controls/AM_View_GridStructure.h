// The routing layout that the cell grid ("Grid") edits: a 780-byte record
// of at most 4 columns and 16 rows of named module slots with their flags,
// kept in a data-block parameter (and so read from presets).
//
// Layout, little-endian: the magic "GRID" as a 32-bit integer (0x47524944;
// the bytes "D", "I", "R", "G"), the columns in use (1 to 4), the rows in
// use (1 to 16), then 16 rows of 4 cells, row by row, each cell an 8-byte
// name (at most 7 characters and a NUL; a first byte below 1 is an empty
// slot) and a 32-bit flag word.
//
// The reader is bounded: a record that is too short, lacks the magic or
// names counts outside 1..4 and 1..16 is refused whole, and names are only
// ever read within their 8 bytes.
//
// Thread: user interface (the model holds no state of its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AM_GridFlag
{
constexpr uint32_t kActive = 0x1;
constexpr uint32_t kUnplaced = 0x2;
// Input from column c: kInputColumn << c (c 0..3).
constexpr uint32_t kInputColumn = 0x100;
constexpr uint32_t kInputMask = 0xF00;
constexpr uint32_t kSame = 0x1000;
constexpr uint32_t kHasSideChain = 0x2000;
// Side-chain from column c: kSideChainColumn << c.
constexpr uint32_t kSideChainColumn = 0x4000;
constexpr uint32_t kSideChainMask = 0x3C000;
constexpr uint32_t kFixed = 0x80000;
constexpr uint32_t kDropTrailingOne = 0x100000;
} // namespace AM_GridFlag

struct AM_GridCell
{
    static constexpr size_t kNameBytes = 8;
    char name[kNameBytes];
    uint32_t flags;
};
static_assert(sizeof(AM_GridCell) == 12, "a grid cell takes 12 bytes");

struct AM_GridStructure
{
    static constexpr uint32_t kMagic = 0x47524944; // "GRID"
    static constexpr int32_t kMaxColumns = 4;
    static constexpr int32_t kMaxRows = 16;
    static constexpr size_t kHeaderBytes = 12;

    uint32_t magic;
    int32_t columns;
    int32_t rows;
    AM_GridCell cells[kMaxRows][kMaxColumns];

    AM_GridCell& at(int32_t column, int32_t row) { return cells[row][column]; }
    const AM_GridCell& at(int32_t column, int32_t row) const { return cells[row][column]; }
};
static_assert(sizeof(AM_GridStructure) == 780, "a grid structure takes 780 bytes");

namespace AM_GridModel
{

// Why a record was refused; kOk when it was taken.
enum class ReadResult
{
    kOk,
    kTooShort,
    kNoMagic,
    kBadCounts,
};

// Reads size bytes (at most 780 are used; the rest of the record stays
// zero) into out. Nothing is written to out unless the result is kOk.
ReadResult read(const void* bytes, size_t size, AM_GridStructure& out);

// The cell's name, read within its 8 bytes; empty for an empty slot.
std::string name(const AM_GridCell& cell);
bool hasName(const AM_GridCell& cell);
// Whether the named module is on: its active bit is set and it lies inside
// the used columns and rows.
bool isOn(const AM_GridStructure& grid, int32_t column, int32_t row);

// The row of the source of an input (or side-chain) from column c for the
// module at (column k, row r): the nearest active module in column c at or
// above row r when c < k, at or above row r - 1 otherwise; -1 when none.
int32_t sourceRow(const AM_GridStructure& grid, int32_t c, int32_t k, int32_t r);

// The lowest used column an input or side-chain flag names, one bit per
// column, as a list.
std::vector<int32_t> inputColumns(uint32_t flags);
std::vector<int32_t> sideChainColumns(uint32_t flags);

// Moves a cell: in a grid of one column the cell is taken out and inserted
// at the target row (the cells between move by one row); otherwise the two
// cells exchange places. A module with "same" takes its input from its new
// column. Cells outside the 4 x 16 record are left alone.
void move(AM_GridStructure& grid, int32_t fromColumn, int32_t fromRow, int32_t toColumn,
          int32_t toRow);

// The cell under a point of a control of that size (left and top already
// subtracted), clamped to the used counts.
void cellAt(const AM_GridStructure& grid, float x, float y, float width, float height,
            int32_t& column, int32_t& row);

} // namespace AM_GridModel
