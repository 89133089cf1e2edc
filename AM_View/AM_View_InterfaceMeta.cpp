// The provider's meta parameters as the controls' "assign to" menus use them:
// the names of the meta parameters in turn, and the targets of their columns
// ("PCore" MT<meta><column>, both counted from 1 in the names).
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

namespace
{

constexpr int32_t kNoTarget = -1;
constexpr int32_t kNoTargetWord = 0xFFFF;

} // namespace

// metaCycle outlives the call, so each call resumes behind the last hit and wraps round. At most
// count positions are tried, which ends the search when no meta parameter exists.
const char* AM_View_Interface::getNextMetaName()
{
    const int32_t count = getNumParameters(false);
    for (int32_t step = 0; step < count; ++step)
    {
        const int32_t position = metaCycle % count;
        metaCycle = (position + 1) % count;
        const ParamInfo* info = getParamInfo(position, false);
        if (info && (info->type & 0xFF) == AM_ParamType::kMeta)
        {
            // The name is copied into a member so that the returned pointer stays good until the
            // next hit overwrites it.
            metaName = info->longName;
            return metaName.c_str();
        }
    }
    return "NoMeta";
}

// Both numbers count from 0 here: meta 0, column 1 reads "MT12". An unknown parameter gives the
// same -1 as an empty column.
int32_t AM_View_Interface::getMetaTarget(int32_t meta, int32_t column)
{
    char name[16];
    AM_STD::sprintv(name, "MT%d%d", meta + 1, column + 1);
    const ParamInfo* info = findParameter("PCore", name);
    return info
               ? static_cast<int32_t>(getParameterValue(static_cast<int32_t>(info->ParamID), false))
               : kNoTarget;
}

void AM_View_Interface::assignMetaTarget(int32_t meta, int32_t target, int32_t column)
{
    if (target > 0 && target < kNoTargetWord && column < 0)
    {
        // Choosing a target that a column already holds clears that column. Otherwise the first
        // empty column from the front takes it.
        for (int32_t c = metaTargetColumns - 1; c >= 0 && column < 0; --c)
            if (getMetaTarget(meta, c) == target)
            {
                column = c;
                target = kNoTarget;
            }
        for (int32_t c = 0; c < metaTargetColumns && column < 0; ++c)
            if (getMetaTarget(meta, c) == kNoTarget)
                column = c;
    }
    char name[16];
    AM_STD::sprintv(name, "MT%d%d", meta + 1, column + 1);
    // With no column found, column is still -1 and nothing is written.
    const ParamInfo* info = column >= 0 ? findParameter("PCore", name) : nullptr;
    if (!info)
        return;
    const float value =
        target == kNoTargetWord ? static_cast<float>(kNoTarget) : static_cast<float>(target);
    view_setParameter(static_cast<int32_t>(info->ParamID), &value);
}
