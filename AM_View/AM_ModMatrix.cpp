// The editor's access to the matrix modules and their routing rows.
#include "AM_View/AM_ModMatrix.h"

#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cctype>
#include <cstring>

namespace AM_ModMatrix
{

namespace
{

// Indexed by Field, so the order must match the enum. The texts are also the stems of the
// parameter names: "Dest" and row number 1 make "Dest1".
constexpr const char* kFieldNames[kFieldCount] = {"Dest", "Depth", "Curve", "Qntze",
                                                  "Rect", "Slew",  "SH"};
// Each field must appear exactly once: a missing entry would be filled with 0, which is kDest. The
// sequence differs from the enum, with Qntze before Curve and SH before Slew.
constexpr int32_t kClearOrder[kFieldCount] = {kDest, kDepth, kQntze, kCurve, kRect, kSH, kSlew};

int32_t truncatedValue(AM_View_Interface* provider, const ParamInfo* info)
{
    // The cast cuts toward zero, so 2.9 reads as 2 and -0.5 as 0. A missing parameter also reads
    // as 0.
    return info ? static_cast<int32_t>(
                      provider->getParameterValue(static_cast<int32_t>(info->ParamID), false))
                : 0;
}

Row rowOf(const Block& block, int32_t source, uint32_t row, ParamInfo* destinationField)
{
    Row record;
    record.source = source;
    record.provider = block.provider;
    record.moduleName = block.moduleName;
    record.rowCount = block.rowCount;
    record.row = row;
    // The value of a Dest parameter is itself a parameter index, which the provider turns into a
    // descriptor and then into the module that holds it. Without a descriptor both pointers stay
    // null.
    const int32_t destination = truncatedValue(block.provider, destinationField);
    record.destination = block.provider->getParamInfo(destination, false);
    record.destinationModule = record.destination
                                   ? block.provider->getModuleInfo(record.destination->moduleIndex)
                                   : nullptr;
    return record;
}

ParamInfo* sourceOf(const Block& block)
{
    // There is no null check here, so call it only for a valid block, whose provider and name
    // collectMatrices has already tested.
    return block.provider->findParameter(block.moduleName, "Source");
}

} // namespace

const char* fieldName(int32_t field)
{
    return field >= 0 && field < kFieldCount ? kFieldNames[field] : nullptr;
}

bool isMatrixModuleName(const char* moduleName)
{
    // The tests run left to right and stop at the terminator, so a shorter name is not read past
    // its end. "MM" alone is refused, "MM12" passes and "MM1a" fails in the loop below.
    if (!moduleName || moduleName[0] != 'M' || moduleName[1] != 'M' || moduleName[2] == 0)
        return false;
    // isdigit is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    for (const char* c = moduleName + 2; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

ParamInfo* findParameterByNumberedName(AM_View_Interface* provider, const char* moduleName,
                                       const char* name, uint32_t number)
{
    if (!provider || !moduleName || !name)
        return nullptr;
    char numbered[ParamInfo::kShortNameBytes];
    AM_STD::sprintv(numbered, "%s%d", name, static_cast<int32_t>(number));
    return provider->findParameter(moduleName, numbered);
}

Block collectMatrices(AM_View_Interface* provider, const char* moduleName)
{
    Block block;
    if (!provider || !moduleName || !isMatrixModuleName(moduleName))
        return block;
    block.provider = provider;
    // Only the pointer is kept, so the name must outlive the block and every Row made from it.
    block.moduleName = moduleName;
    // Parameter names count from 1 while rowCount starts at 0, hence the + 1. Counting ends at the
    // first gap: Dest1, Dest2 and Dest4 give two rows.
    while (
        findParameterByNumberedName(provider, moduleName, kFieldNames[kDest], block.rowCount + 1))
        ++block.rowCount;
    // Provider, name and row count are filled in even when this is false, so callers have to test
    // valid rather than the provider.
    block.valid = block.rowCount > 0 && provider->findParameter(moduleName, "Source") &&
                  provider->findParameter(moduleName, "Via");
    return block;
}

ParamInfo* getRowFieldParameter(const Block& block, int32_t field, uint32_t row)
{
    // The row is not compared with rowCount; a row without a parameter of that name is found out
    // by the lookup, which looks for row 0 under number 1.
    if (field < 0 || field >= kFieldCount || !block.provider)
        return nullptr;
    return findParameterByNumberedName(block.provider, block.moduleName, kFieldNames[field],
                                       row + 1);
}

std::vector<Row> findRowsWithSource(const std::vector<Block>& blocks, int32_t source)
{
    std::vector<Row> rows;
    for (const Block& block : blocks)
    {
        // A block has one source for all its rows, so a mismatch skips the whole block.
        if (!block.valid || truncatedValue(block.provider, sourceOf(block)) != source)
            continue;
        for (uint32_t row = 0; row < block.rowCount; ++row)
        {
            ParamInfo* dest = getRowFieldParameter(block, kDest, row);
            // A Dest of 0 means the row is not routed, and fractions below 1 are cut to 0 and
            // skipped as well.
            if (dest && truncatedValue(block.provider, dest) > 0)
                rows.push_back(rowOf(block, source, row, dest));
        }
    }
    return rows;
}

std::vector<Row> findRowsWithDestination(const std::vector<Block>& blocks, int32_t destination)
{
    std::vector<Row> rows;
    for (const Block& block : blocks)
    {
        if (!block.valid)
            continue;
        const int32_t source = truncatedValue(block.provider, sourceOf(block));
        for (uint32_t row = 0; row < block.rowCount; ++row)
        {
            ParamInfo* dest = getRowFieldParameter(block, kDest, row);
            // Unlike the search by source, this one has no test for above 0, so asking for
            // destination 0 returns the unrouted rows.
            if (dest && truncatedValue(block.provider, dest) == destination)
                rows.push_back(rowOf(block, source, row, dest));
        }
    }
    return rows;
}

void setRowField(const Block& block, int32_t field, uint32_t row)
{
    // A block without a provider yields null here, so the return below also protects the later use
    // of block.provider.
    ParamInfo* info = getRowFieldParameter(block, field, row);
    AM_ViewMan* viewMan = block.provider ? block.provider->getViewMan() : nullptr;
    if (!info)
        return;
    // This must be read before beginUndo, which opens a record itself. Only a record begun here is
    // ended here; a gesture that was already pending stays open for whoever started it.
    const bool ownRecord = viewMan && !viewMan->getPendingUndo();
    if (viewMan)
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "Change Parameter", info, nullptr));
    const float value = info->defaultValue;
    block.provider->view_setParameter(static_cast<int32_t>(info->ParamID), &value);
    if (ownRecord)
        viewMan->endUndo();
}

void clearRow(const Block& block, uint32_t row)
{
    // A field the module lacks is passed over and the rest are still reset. Unless a gesture is
    // pending, each field opens and closes its own record.
    for (int32_t field : kClearOrder)
        setRowField(block, field, row);
}

} // namespace AM_ModMatrix
