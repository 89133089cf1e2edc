// Access to the modulation matrix for the editor: the matrix modules
// ("MM" and digits) among the engine's modules, each with a source, a via
// source and numbered rows of destination, depth and shaping parameters;
// the rows that start at a source or end at a destination; and resetting
// rows with one undo record per field. Everything goes through the
// editor-side parameter provider, so the editor needs no knowledge of the
// engine's layout.
//
// Thread: user interface.
#pragma once

#include <cstdint>
#include <vector>

class AM_View_Interface;
struct AM_ModuleInfo;
struct ParamInfo;

namespace AM_ModMatrix
{

// The fields of a row, in the order of their numbers.
enum Field : int32_t
{
    kDest = 0,
    kDepth = 1,
    kCurve = 2,
    kQntze = 3,
    kRect = 4,
    kSlew = 5,
    kSH = 6,
    kFieldCount = 7,
};

// One matrix module.
struct Block
{
    AM_View_Interface* provider = nullptr;
    const char* moduleName = nullptr; // the provider's module record's
    uint32_t rowCount = 0;            // consecutive Dest parameters from row 1
    bool valid = false;
};

// One routing row as the views receive it; it borrows the provider's names
// and descriptors.
struct Row
{
    int32_t source = 0; // the block's "Source" value, truncated
    AM_View_Interface* provider = nullptr;
    const char* moduleName = nullptr;
    uint32_t rowCount = 0;
    uint32_t row = 0; // 0-based
    const AM_ModuleInfo* destinationModule = nullptr;
    ParamInfo* destination = nullptr;
};

// The parameter name of a field ("Dest", "Depth", ...); null outside 0..6.
const char* fieldName(int32_t field);
// Whether a module name is "MM" followed by digits, the whole name.
bool isMatrixModuleName(const char* moduleName);
// The block of a module: invalid without a name, for a name that is not a
// matrix name, or when "Source", "Via" or "Dest1" is missing.
Block collectMatrices(AM_View_Interface* provider, const char* moduleName);
// The module's parameter named name followed by number in decimal, or null.
ParamInfo* findParameterByNumberedName(AM_View_Interface* provider, const char* moduleName,
                                       const char* name, uint32_t number);
// The parameter of the field in the row (0-based); null for a field
// outside 0..6 or a row the module does not have.
ParamInfo* getRowFieldParameter(const Block& block, int32_t field, uint32_t row);
// The rows of the blocks whose source is the given one and whose Dest is
// above 0.
std::vector<Row> findRowsWithSource(const std::vector<Block>& blocks, int32_t source);
// The rows of the blocks whose Dest is the given parameter index.
std::vector<Row> findRowsWithDestination(const std::vector<Block>& blocks, int32_t destination);
// Resets one field of a row to its default with a "Change Parameter" undo
// record of its own (a record of a gesture already open when a gesture is
// pending). A missing field changes nothing.
void setRowField(const Block& block, int32_t field, uint32_t row);
// Resets the seven fields in the order Dest, Depth, Qntze, Curve, Rect,
// SH, Slew, each with its own record.
void clearRow(const Block& block, uint32_t row);

} // namespace AM_ModMatrix
